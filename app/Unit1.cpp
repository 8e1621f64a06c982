// The main window's events: the request file is found on the command line,
// loaded, read and shown on the first activation.
#include "app/Unit1.h"

#include "common/Funciones_Xml.h"
#include "platform/TextRules.h"
#include "platform/CommandLine.h"
#include "platform/ExceptionHandler.h"
#include "platform/FormatSettings.h"
#include "platform/MaskEdit.h"
#include "platform/StatusBar.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>

TPrincipal* Principal = nullptr;

namespace {

const QString SinParametro = QStringLiteral("No se indico parametro de Archivo Request");
const QString NoExiste = QStringLiteral("Archivo Request no existe");
const QString NoValido = QStringLiteral("Archivo Request No es Valido");

constexpr int DiasAtras = 60;

} // namespace

void TPrincipal::FormCreate(QObject* /*Sender*/)
{
    primera = true;
}

void TPrincipal::FormActivate(QObject* /*Sender*/)
{
    // Cleared first: a later activation (after a message box, after the user
    // switched windows) must not start the work again, whatever happens below.
    if (!primera)
        return;
    primera = false;

    QString ValorAlias;
    if (!LeoRequest(ValorAlias))
        return;
    FaseDos(ValorAlias);
}

bool TPrincipal::LeoRequest(QString& ValorAlias)
{
    const QString archivo = BuscoArchivoRequest();
    archivoRequest->setText(archivo);
    if (archivo.isEmpty()) {
        Fallo(SinParametro);
        return false;
    }
    // A directory is not a request file; a link counts by what it points to.
    if (!QFileInfo(archivo).isFile()) {
        Fallo(NoExiste);
        return false;
    }
    if (!CargoRequest(archivo)) {
        Fallo(NoValido);
        return false;
    }
    MuestroRequest(ValorAlias);
    return true;
}

// The last "/REQUEST=path" argument gives the path. The name matches in any
// letter case; the path keeps its own letters, since file names here are
// case-sensitive. A "/REQUEST" without "=" clears a path found before it.
QString TPrincipal::BuscoArchivoRequest() const
{
    QString archivo;
    for (int i = 1; !ParamStr(i).isEmpty(); ++i) {
        const QString argumento = ParamStr(i);
        const QString nombre =
            Funciones_Xml::saco_campo(TextRules::UpperAscii(argumento), 1, u'=', QChar(0), false);
        if (nombre == QLatin1String("/REQUEST"))
            archivo = Funciones_Xml::saco_campo(argumento, 2, u'=', QChar(0), false);
    }
    return archivo;
}

// Any error while loading, whatever its kind, means the file is not a request.
bool TPrincipal::CargoRequest(const QString& archivo)
{
    try {
        XML.LoadFromFile(archivo);
        if (!XML.Active())
            XML.SetActive(true);
        return !XML.DocumentElement().IsNull();
    } catch (...) {
        return false;
    }
}

void TPrincipal::MuestroRequest(QString& ValorAlias)
{
    const IXMLNode raiz = XML.DocumentElement();
    ValorAlias = IXmlValorStr(raiz, QStringLiteral("Alias"));
    alias->setText(ValorAlias);
    ValorConsignatario = IXmlValorStr(raiz, QStringLiteral("Consignatario"));
    consignatario->setText(ValorConsignatario);
    ValorCliente = IXmlValorStr(raiz, QStringLiteral("Cliente"));
    cliente->setText(ValorCliente);

    // A date that does not read falls back to its default without a word.
    fdesde = Funciones_Xml::strYYYYMMDDtodate(IXmlValorStr(raiz, QStringLiteral("Desde")));
    if (fdesde == 0)
        fdesde = Date() - DiasAtras;
    desde->SetText(FormatDateTime(QStringLiteral("dd/MM/yyyy"), fdesde));
    fhasta = Funciones_Xml::strYYYYMMDDtodate(IXmlValorStr(raiz, QStringLiteral("Hasta")));
    if (fhasta == 0)
        fhasta = Date();
    hasta->SetText(FormatDateTime(QStringLiteral("dd/MM/yyyy"), fhasta));

    DirectorioDestino = IXmlValorStr(raiz, QStringLiteral("DirectorioDestino"));
}

void TPrincipal::Fallo(const QString& texto)
{
    status->SetPanelText(0, texto);
    Application::ReportFailure(texto);
}
