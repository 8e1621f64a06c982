#pragma once
// The main window as the program makes it, shown on the offscreen platform and
// activated, with a command line and request files chosen by the test.
#include "app/Unit1.h"
#include "platform/CommandLine.h"
#include "platform/FormatSettings.h"
#include "platform/MaskEdit.h"
#include "platform/StatusBar.h"
#include "tests/support/MessageBoxSpy.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Readable QString values in assertion messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

inline const QString SinParametro = QStringLiteral("No se indico parametro de Archivo Request");
inline const QString NoExiste = QStringLiteral("Archivo Request no existe");
inline const QString NoValido = QStringLiteral("Archivo Request No es Valido");
// A request read in full goes on to connect; the aliases of these tests name no
// data source, so that is where the window stops.
inline const QString NoConecto = QStringLiteral("No conecto a Base de Datos");
inline const QString FechaVacia = QStringLiteral("  /  /    ");

class Ventana {
public:
    // Sets the command line (the program first), makes the window, shows it and
    // waits for its first activation.
    explicit Ventana(const QStringList& arguments)
    {
        CommandLine::SetArguments(QStringList{QStringLiteral("tolvane")} + arguments);
        w = std::make_unique<TPrincipal>();
        Activar();
    }
    ~Ventana() { CommandLine::Reset(); }

    // Brings the window to the front; the platform then sends it its activation.
    void Activar()
    {
        w->show();
        w->raise();
        w->activateWindow();
        for (int i = 0; i < 1000 && !w->isActiveWindow(); ++i)
            QApplication::processEvents();
        QApplication::processEvents();
    }

    QString Status() const { return w->status->PanelText(0); }

    std::unique_ptr<TPrincipal> w;
};

class VentanaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        saved = FormatSettings();
        FormatSettings().ShortDateFormat = QStringLiteral("dd/MM/yyyy");
        FormatSettings().DateSeparator = u'/';
    }
    void TearDown() override { FormatSettings() = saved; }

    QString Path(const QString& name) const { return dir.filePath(name); }

    QString Escribir(const QString& name, const QByteArray& content) const
    {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return Path(name);
    }

    // A request file with the given children inside its root.
    QString Request(const QString& name, const QString& children) const
    {
        return Escribir(name, (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Request>")
                               + children + QStringLiteral("</Request>\n"))
                                  .toUtf8());
    }

    static QString Dia(const QDate& date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }

    QTemporaryDir dir;
    TFormatSettings saved;
};
