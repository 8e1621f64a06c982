#pragma once
// The main window: shows the request file and its values, and from there the
// report is made.
#include "platform/TDateTime.h"
#include "platform/XMLDocument.h"

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QObject;
class QTimer;
class TMaskEdit;
class TStatusBar;
class DBConn;
class TImpQuery;

class TPrincipal : public QWidget {
    Q_OBJECT
public:
    // Builds the window with its components, as the form designer laid it out,
    // then runs FormCreate.
    explicit TPrincipal(QWidget* parent = nullptr);

    // Components, in the order the form declares them.
    TXMLDocument XML;
    QLabel* Label1 = nullptr;
    QLineEdit* archivoRequest = nullptr;
    TStatusBar* status = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* alias = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* consignatario = nullptr;
    TMaskEdit* desde = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    TMaskEdit* hasta = nullptr;
    QTimer* Timer1 = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* cliente = nullptr;

    void FormCreate(QObject* Sender);
    void FormActivate(QObject* Sender);
    void Timer1Timer(QObject* Sender);

    // The process exit code once the window has closed: 0 when the report file was
    // written, 1 when the program ends without it.
    int ExitCode() const { return reporteEscrito ? 0 : 1; }

    // The request's period and destination as the first activation read them.
    TDateTime FechaDesde() const { return fdesde; }
    TDateTime FechaHasta() const { return fhasta; }
    const QString& Destino() const { return DirectorioDestino; }

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void CreateComponents();
    void CreateTimer();
    void SetTabOrder();

    // First half of the activation: the request file, read and shown. False when
    // it ended with a status text.
    bool LeoRequest(QString& ValorAlias);
    QString BuscoArchivoRequest() const;
    bool CargoRequest(const QString& archivo);
    void MuestroRequest(QString& ValorAlias);
    void Fallo(const QString& texto);

    // Second half of the activation: opens the database with the request's alias
    // and starts the timer that makes the report.
    void FaseDos(const QString& ValorAlias);
    // The report's work for one cargo entry, on Cons1: the weight and packages
    // already allocated to it, and the numbers of the containers that hold it.
    void Calculo_Afectaciones(double Movimiento, int ano_mov, double& kilosUsados, double& BultosUsados);
    QString Contenedores(double Mov, int ano_mov);

    bool primera = false;
    DBConn* Base = nullptr;
    TImpQuery* Cons = nullptr;
    TImpQuery* Cons1 = nullptr;
    TDateTime fdesde = 0;
    TDateTime fhasta = 0;
    QString ValorConsignatario;
    QString ValorCliente;
    QString DirectorioDestino;
    bool reporteEscrito = false; // Timer1Timer sets it once the report file is saved
};

// The main window of the process.
extern TPrincipal* Principal;
