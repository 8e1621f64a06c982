// Where the real program puts its report in places that a plain run does not
// meet: a folder that other users can write to, a system without /proc.
#include "ReportFailureFixture.h"

#include "tests/support/MissingCapability.h"

#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t Nobody = 65534;

// Runs a shell command as the unprivileged user nobody; the reason it failed,
// empty when it succeeded.
QString ComoNobody(const QString& command, const QStringList& arguments)
{
    QProcess shell;
    shell.start(QStringLiteral("setpriv"),
                QStringList{QStringLiteral("--reuid=%1").arg(Nobody), QStringLiteral("--regid=%1").arg(Nobody),
                            QStringLiteral("--clear-groups"), QStringLiteral("/bin/sh"), QStringLiteral("-c"), command,
                            QStringLiteral("sh")}
                    + arguments);
    if (!shell.waitForFinished(30000))
        return QStringLiteral("setpriv did not finish");
    if (shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0)
        return QStringLiteral("cannot act as user nobody (root is needed): ")
            + QString::fromLocal8Bit(shell.readAllStandardError()).trimmed();
    return QString();
}

class ReportDestinationTest : public ReportFailureTest {
protected:
    // A folder that every user can write to.
    QString Compartida() const
    {
        // The planting user has to reach it.
        EXPECT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        const QString compartida = Path(QStringLiteral("compartida"));
        EXPECT_TRUE(QDir().mkpath(compartida));
        EXPECT_EQ(::chmod(QFile::encodeName(compartida).constData(), 0777), 0);
        return compartida;
    }

    // A run under umask 022 that writes its report into the folder.
    void EscriboEn(const QString& compartida) const
    {
        const mode_t umask = ::umask(022);
        ProgramRun program(WithoutDisplay(warehouse->Environment()),
                           {QStringLiteral("/REQUEST=") + Pedido(WarehouseFixture::Dsn(), compartida)});
        ::umask(umask);
        ASSERT_TRUE(program.Started());
        ASSERT_TRUE(program.Finish()) << program.Errors().toStdString();
        EXPECT_EQ(program.Ending(), "exit code 0") << program.Errors().toStdString();
    }
};

struct stat Lstat(const QString& path)
{
    struct stat st = {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

// The report's names follow the clock, so anyone who can write to a shared
// folder can plant links under this minute's and the next minute's name. The
// report replaces whatever stands at its name, as rename(2) does, and touches
// nothing else: not the file a link points to, nor its permissions.
TEST_F(ReportDestinationTest, ALinkPlantedAtTheReportsNameIsReplacedNotFollowed)
{
    const QString compartida = Compartida();
    const QString suyo = compartida + QStringLiteral("/suyo.txt");
    const QStringList enlaces = NombresPredecibles();
    const QString problema =
        ComoNobody(QStringLiteral("umask 0 && printf theirs > \"$1\" && ln -s \"$1\" \"$2\" && ln -s \"$1\" \"$3\""),
                   {suyo, compartida + u'/' + enlaces[0], compartida + u'/' + enlaces[1]});
    if (!problema.isEmpty())
        SKIP_FOR_MISSING_CAPABILITY(problema.toStdString());
    ASSERT_EQ(Lstat(compartida + u'/' + enlaces[0]).st_uid, Nobody);

    EscriboEn(compartida);

    EXPECT_EQ(ReadFile(suyo), QByteArray("theirs"));
    EXPECT_EQ(Lstat(suyo).st_mode & 07777, 0666u);
    EXPECT_EQ(Entries(compartida), (QStringList{enlaces[0], enlaces[1], QStringLiteral("suyo.txt")}));
    QStringList reportes;
    for (const QString& nombre : enlaces) {
        const QString path = compartida + u'/' + nombre;
        const struct stat st = Lstat(path);
        if (S_ISLNK(st.st_mode)) {
            EXPECT_EQ(QFileInfo(path).symLinkTarget(), suyo) << "the other link stays as it was";
            continue;
        }
        reportes << nombre;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << nombre.toStdString();
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_EQ(st.st_mode & 07777, 0644u) << "the permissions of a new file, not those of the link's target";
        EXPECT_TRUE(ReadFile(path).startsWith("Movimiento;")) << nombre.toStdString();
    }
    EXPECT_EQ(reportes.size(), 1) << "the report stands under its name: " << reportes.join(u' ').toStdString();
}

// A hard link planted at the report's name to a file of the user's that others
// may write (a shared log of mode 0666, which the system lets them link) is not
// the user's earlier report: the report gets the permissions of a new file, or
// the planting user could change it.
TEST_F(ReportDestinationTest, AHardLinkPlantedAtTheReportsNameLendsNoPermissions)
{
    const QString compartida = Compartida();
    const QString registro = compartida + QStringLiteral("/registro.log");
    {
        QFile file(registro);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("mine");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(registro).constData(), 0666), 0);
    const QStringList nombres = NombresPredecibles();
    const QString problema = ComoNobody(QStringLiteral("ln \"$1\" \"$2\" && ln \"$1\" \"$3\""),
                                        {registro, compartida + u'/' + nombres[0], compartida + u'/' + nombres[1]});
    if (!problema.isEmpty())
        SKIP_FOR_MISSING_CAPABILITY(problema.toStdString());

    EscriboEn(compartida);

    EXPECT_EQ(ReadFile(registro), QByteArray("mine"));
    EXPECT_EQ(Lstat(registro).st_mode & 07777, 0666u);
    QStringList reportes;
    for (const QString& nombre : nombres) {
        const struct stat st = Lstat(compartida + u'/' + nombre);
        if (st.st_ino == Lstat(registro).st_ino)
            continue; // the other link stays as it was
        reportes << nombre;
        EXPECT_EQ(st.st_nlink, 1u) << nombre.toStdString();
        EXPECT_EQ(st.st_mode & 07777, 0644u) << "the permissions of a new file, not those of the linked one";
        EXPECT_TRUE(ReadFile(compartida + u'/' + nombre).startsWith("Movimiento;")) << nombre.toStdString();
    }
    EXPECT_EQ(reportes.size(), 1) << "the report stands under its name: " << reportes.join(u' ').toStdString();
}

// Chroots, minimal containers and some sandboxes have no /proc, through which
// the unnamed temporary file is given its name: there the report is written
// through a named one, and nothing else is left.
TEST_F(ReportDestinationTest, WrittenWhereProcIsNotMounted)
{
    const QStringList sinProc = {QStringLiteral("unshare"), QStringLiteral("--mount"), QStringLiteral("--propagation"),
                                 QStringLiteral("private"), QStringLiteral("--"), QStringLiteral("/bin/sh"),
                                 QStringLiteral("-c"), QStringLiteral("mount -t tmpfs sin-proc /proc && exec \"$@\""),
                                 QStringLiteral("sh")};
    QProcess prueba;
    prueba.start(sinProc.first(), sinProc.mid(1) + QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                                                QStringLiteral("test ! -e /proc/self")});
    if (!prueba.waitForFinished(30000) || prueba.exitStatus() != QProcess::NormalExit || prueba.exitCode() != 0)
        SKIP_FOR_MISSING_CAPABILITY("cannot hide /proc in a mount namespace of its own (root is needed): "
                                    + prueba.readAllStandardError().trimmed().toStdString());

    ProgramRun program(WithoutDisplay(warehouse->Environment()),
                       Argumentos(), QString(), sinProc);
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.Finish()) << program.Errors().toStdString();
    EXPECT_EQ(program.Ending(), "exit code 0") << program.Errors().toStdString();
    EXPECT_EQ(program.Errors(), QByteArray());
    const QStringList escritos = Entries(salida);
    ASSERT_EQ(escritos.size(), 1) << escritos.join(u' ').toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Reporte\\d{12}\\.csv$")).match(escritos.first()).hasMatch())
        << escritos.first().toStdString();
    EXPECT_TRUE(ReadFile(salida + u'/' + escritos.first()).startsWith("Movimiento;"));
}

} // namespace
