// The second half of the main window's work: opening the database and writing
// the stock report.
#include "app/Unit1.h"

#include "app/ReportFile.h"
#include "app/StockCsv.h"
#include "app/StockSql.h"
#include "db/DBobj.h"
#include "db/ImpQuery.h"
#include "platform/DataSet.h"
#include "platform/Exceptions.h"

#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>

namespace {

const QString NoConecto = QStringLiteral("No conecto a Base de Datos");

// The connection and the two queries live as long as the window; the queries go
// before the connection they run on.
class ObjetosDelReporte : public QObject {
public:
    using QObject::QObject;
    ~ObjetosDelReporte() override
    {
        Cons1.reset();
        Cons.reset();
        Base.reset();
    }
    std::unique_ptr<DBConn> Base;
    std::unique_ptr<TImpQuery> Cons;
    std::unique_ptr<TImpQuery> Cons1;
};

// Closes the query, puts the statement in and runs it.
void Abro(TImpQuery& query, const QStringList& sql)
{
    query.SetActive(false);
    query.GetSql() = sql;
    query.SetActive(true);
}

// The columns of the stock query that a report line reads, looked up once.
struct Columnas {
    explicit Columnas(const TImpQuery& cons)
        : movimiento(cons.FieldByName(QStringLiteral("movimiento"))),
          ano_mov(cons.FieldByName(QStringLiteral("ano_mov"))),
          cliente(cons.FieldByName(QStringLiteral("cliente"))),
          consignatario(cons.FieldByName(QStringLiteral("consignatario"))),
          totalbulto(cons.FieldByName(QStringLiteral("totalbulto"))),
          bruto(cons.FieldByName(QStringLiteral("bruto"))),
          volumen(cons.FieldByName(QStringLiteral("volumen"))),
          tipobulto(cons.FieldByName(QStringLiteral("tipobulto"))),
          marcas(cons.FieldByName(QStringLiteral("marcas"))),
          descrip(cons.FieldByName(QStringLiteral("descrip"))),
          fecha(cons.FieldByName(QStringLiteral("fecha"))),
          fecha_ini_act(cons.FieldByName(QStringLiteral("fecha_ini_act"))),
          bl(cons.FieldByName(QStringLiteral("bl")))
    {
    }
    TField* movimiento;
    TField* ano_mov;
    TField* cliente;
    TField* consignatario;
    TField* totalbulto;
    TField* bruto;
    TField* volumen;
    TField* tipobulto;
    TField* marcas;
    TField* descrip;
    TField* fecha;
    TField* fecha_ini_act;
    TField* bl;
};

// The report reads inside one transaction: all its statements see the
// warehouse at one moment, and an engine such as SQLite takes its read lock
// once rather than once a statement. It ends (nothing was written) when the
// report is done or has failed, so no lock outlives it. A connection that
// cannot open a transaction reads as before.
class LecturaUnica {
public:
    explicit LecturaUnica(DBConn& base) : base_(base)
    {
        try {
            base_.BeginTransaction();
            activa_ = true;
        } catch (const EDatabaseError&) {
        }
    }
    ~LecturaUnica()
    {
        if (!activa_)
            return;
        try {
            base_.EndTransaction();
        } catch (const EDatabaseError&) {
        }
    }
    LecturaUnica(const LecturaUnica&) = delete;
    LecturaUnica& operator=(const LecturaUnica&) = delete;

private:
    DBConn& base_;
    bool activa_ = false;
};

} // namespace

void TPrincipal::FaseDos(const QString& ValorAlias)
{
    auto* objetos = new ObjetosDelReporte(this);
    objetos->Base = std::make_unique<DBConn>();
    Base = objetos->Base.get();

    DBParameters.Username = QStringLiteral("sysdba");
    DBParameters.Password = QStringLiteral("quorvilta");
    DBParameters.Alias = ValorAlias;
    if (!Base->Connect(DBParameters, QString())) {
        Fallo(NoConecto);
        return;
    }
    objetos->Cons = std::make_unique<TImpQuery>(Base, true);
    Cons = objetos->Cons.get();
    objetos->Cons1 = std::make_unique<TImpQuery>(Base, true);
    Cons1 = objetos->Cons1.get();
    Timer1->start();
}

void TPrincipal::Timer1Timer(QObject* /*Sender*/)
{
    // Stopped first, so that the report runs once whatever happens below.
    Timer1->stop();
    const QString Archivo_Destino = StockCsv::FileName(Now());
    QStringList l;

    std::optional<LecturaUnica> lectura;
    lectura.emplace(*Base);
    const QString consignatarioSql =
        ValorConsignatario.isEmpty() ? QString() : Cons->StrQuoted(ValorConsignatario, true, true);
    const QString clienteSql = ValorCliente.isEmpty() ? QString() : Cons->StrQuoted(ValorCliente, true, true);
    Abro(*Cons, StockSql::StockQuery(Cons->fecha_sql(fdesde), Cons->fecha_sql(fhasta), consignatarioSql,
                                     clienteSql, Cons->StrQuoted(QStringLiteral("T"), true, true)));
    l << StockCsv::HeaderLine();

    // Looked up at the first row, so that a result without rows needs none of them.
    std::optional<Columnas> columnas;
    while (!Cons->GetEof()) {
        if (!columnas)
            columnas.emplace(*Cons);
        const Columnas& c = *columnas;
        TStockLine linea;
        linea.Movimiento = c.movimiento->AsFloat();
        linea.Ano = c.ano_mov->AsInteger();
        double kilosUsados = 0;
        double BultosUsados = 0;
        Calculo_Afectaciones(linea.Movimiento, linea.Ano, kilosUsados, BultosUsados);
        linea.Cliente = c.cliente->AsString();
        linea.Consignatario = c.consignatario->AsString();
        linea.TotalBultos = c.totalbulto->AsFloat();
        linea.Saldo = linea.TotalBultos - BultosUsados;
        linea.PesoBruto = c.bruto->AsFloat();
        linea.SaldoPeso = linea.PesoBruto - kilosUsados;
        linea.Volumen = c.volumen->AsFloat();
        linea.Tipo = c.tipobulto->AsString();
        linea.Marcas = c.marcas->AsString();
        linea.Descripcion = c.descrip->AsString();
        linea.Contenedor = Contenedores(linea.Movimiento, linea.Ano);
        linea.Fecha = c.fecha->AsDateTime();
        linea.FechaIngreso = c.fecha_ini_act->AsDateTime();
        linea.BL = c.bl->AsString();
        // Entries with nothing left are not listed, though their sub-queries ran.
        if (linea.Saldo > 0)
            l << StockCsv::Line(linea);
        Cons->Next();
    }
    lectura.reset(); // every statement has run

    ReportFile::Save(l, StockCsv::DestinationPath(DirectorioDestino, Archivo_Destino));
    reporteEscrito = true;
    close();
}

void TPrincipal::Calculo_Afectaciones(double Movimiento, int ano_mov, double& kilosUsados, double& BultosUsados)
{
    kilosUsados = 0;
    BultosUsados = 0;
    Abro(*Cons1, StockSql::Carga010Query(Movimiento, ano_mov));
    kilosUsados += Cons1->GetFields().Fields(0)->AsFloat();
    BultosUsados += Cons1->GetFields().Fields(1)->AsFloat();
    Abro(*Cons1, StockSql::Carga012Query(Movimiento, ano_mov));
    kilosUsados += Cons1->GetFields().Fields(0)->AsFloat();
    BultosUsados += Cons1->GetFields().Fields(1)->AsFloat();
}

QString TPrincipal::Contenedores(double Mov, int ano_mov)
{
    QString resultado;
    Abro(*Cons1, StockSql::ContenedoresQuery(Mov, ano_mov));
    while (!Cons1->GetEof()) {
        if (!resultado.isEmpty())
            resultado += u' ';
        resultado += Cons1->FieldByName(QStringLiteral("numero"))->AsString();
        Cons1->Next();
    }
    return resultado;
}
