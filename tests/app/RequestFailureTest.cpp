// The window after each way the request file can fail: the status text, the
// path shown, and nothing else filled.
#include "VentanaFixture.h"

#include <QDir>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One way the request fails: the arguments given to the window, plus the status text and the path
// the window must show; {dir} in either is replaced by Expand.
struct Failure {
    const char* name;
    QStringList arguments; // "{dir}" stands for the test's directory
    QString status;
    QString shownPath;     // "{dir}" likewise
};

class RequestFailureTest : public VentanaTest, public ::testing::WithParamInterface<Failure> {
protected:
    // Builds every file the cases name before each case, so that each case only points at one of
    // them. falta.xml itself is never made, which is what leaves roto.xml dangling.
    void SetUp() override
    {
        VentanaTest::SetUp();
        Escribir(QStringLiteral("malo.xml"), "<Request><Alias>x</Request>");
        Escribir(QStringLiteral("vacio.xml"), "");
        Escribir(QStringLiteral("binario.xml"), QByteArray("\x00\x01\xff\xfe\x89PNG\r\n\x1a\n\x00\x00", 14));
        Escribir(QStringLiteral("sin raiz.xml"), "<?xml version=\"1.0\"?>\n<!-- nada -->\n");
        // A directory whose name looks like a request file; the Directory case expects NoExiste
        // for it, as for a missing file.
        QDir(dir.path()).mkdir(QStringLiteral("carpeta.xml"));
        // Links count by what they point to.
        QFile::link(Path(QStringLiteral("falta.xml")), Path(QStringLiteral("roto.xml")));
        // The link to a directory is expected to give NoExiste and the link to an ill-formed file
        // NoValido, the same as their targets would.
        QFile::link(Path(QStringLiteral("carpeta.xml")), Path(QStringLiteral("enlace-carpeta.xml")));
        QFile::link(Path(QStringLiteral("malo.xml")), Path(QStringLiteral("enlace-malo.xml")));
        // Reading a pipe with no writer would never end.
        ASSERT_EQ(mkfifo(QFile::encodeName(Path(QStringLiteral("tuberia.xml"))).constData(), 0600), 0);
    }
    // Replaces every {dir}; text is taken by value, so the case's own string is left unchanged.
    QString Expand(QString text) const { return text.replace(QStringLiteral("{dir}"), dir.path()); }
};

TEST_P(RequestFailureTest, ShowsTheStatusTextAndStops)
{
    QStringList arguments;
    for (const QString& argument : GetParam().arguments)
        arguments << Expand(argument);
    MessageBoxSpy spy;
    Ventana v(arguments);

    EXPECT_EQ(v.Status(), GetParam().status);
    // The path shown is what followed /REQUEST=, cut at its own next '=' and not resolved, so a
    // relative path stays relative.
    EXPECT_EQ(v.w->archivoRequest->text(), Expand(GetParam().shownPath));
    EXPECT_EQ(v.w->alias->text(), QString());
    EXPECT_EQ(v.w->consignatario->text(), QString());
    EXPECT_EQ(v.w->cliente->text(), QString());
    EXPECT_EQ(v.w->desde->Text(), FechaVacia);
    EXPECT_EQ(v.w->hasta->Text(), FechaVacia);
    // A timer that never started, a window still shown and exit code 1 together are how a run
    // stopped at the request looks.
    EXPECT_FALSE(v.w->Timer1->isActive());
    EXPECT_TRUE(v.w->isVisible()); // the window waits for the user
    EXPECT_EQ(v.w->ExitCode(), 1);
    EXPECT_TRUE(spy.shown().isEmpty()); // a status text, never a message box
}

// The first seven cases never name a file and expect SinParametro with an empty path. A later
// /request without '=' clears an earlier path, and a name that differs by more than letter case is
// ignored. The rest name a path that is not a regular file (NoExiste), or a file whose content
// gives no element (NoValido). The path's own letter case counts.
INSTANTIATE_TEST_SUITE_P(
    Failures, RequestFailureTest,
    ::testing::Values(
        Failure{"NoArguments", {}, SinParametro, ""},
        Failure{"OnlyEmptyArguments", {"", ""}, SinParametro, ""},
        Failure{"NameWithoutEquals", {"/REQUEST"}, SinParametro, ""},
        Failure{"NothingAfterEquals", {"/REQUEST="}, SinParametro, ""},
        Failure{"NameAndPathApart", {"/REQUEST", "{dir}/malo.xml"}, SinParametro, ""},
        Failure{"LaterNameWithoutEqualsClearsThePath", {"/REQUEST={dir}/malo.xml", "/request"},
                SinParametro, ""},
        Failure{"OtherNameIgnored", {"/REQUESTS={dir}/malo.xml", "REQUEST={dir}/malo.xml"},
                SinParametro, ""},
        Failure{"MissingFile", {"/REQUEST={dir}/falta.xml"}, NoExiste, "{dir}/falta.xml"},
        Failure{"Directory", {"/REQUEST={dir}/carpeta.xml"}, NoExiste, "{dir}/carpeta.xml"},
        Failure{"DanglingLink", {"/REQUEST={dir}/roto.xml"}, NoExiste, "{dir}/roto.xml"},
        Failure{"LinkToDirectory", {"/REQUEST={dir}/enlace-carpeta.xml"}, NoExiste,
                "{dir}/enlace-carpeta.xml"},
        Failure{"LinkToBadFile", {"/REQUEST={dir}/enlace-malo.xml"}, NoValido, "{dir}/enlace-malo.xml"},
        Failure{"Pipe", {"/REQUEST={dir}/tuberia.xml"}, NoExiste, "{dir}/tuberia.xml"},
        Failure{"Device", {"/REQUEST=/dev/zero"}, NoExiste, "/dev/zero"},
        Failure{"LetterCaseOfThePathCounts", {"/REQUEST={dir}/MALO.XML"}, NoExiste, "{dir}/MALO.XML"},
        Failure{"PathCutAtItsOwnEquals", {"/REQUEST={dir}/a=b.xml"}, NoExiste, "{dir}/a"},
        Failure{"RelativeMissing", {"/REQUEST=no-such-request.xml"}, NoExiste, "no-such-request.xml"},
        Failure{"NotWellFormed", {"/REQUEST={dir}/malo.xml"}, NoValido, "{dir}/malo.xml"},
        Failure{"EmptyFile", {"/REQUEST={dir}/vacio.xml"}, NoValido, "{dir}/vacio.xml"},
        Failure{"BinaryFile", {"/REQUEST={dir}/binario.xml"}, NoValido, "{dir}/binario.xml"},
        Failure{"NoRootElement", {"/REQUEST={dir}/sin raiz.xml"}, NoValido, "{dir}/sin raiz.xml"}),
    [](const auto& info) { return std::string(info.param.name); });

// Files made to hurt the parser: each must end in the third status text.
class HostileRequestTest : public VentanaTest {
protected:
    // Runs one hostile file through a fresh window and requires NoValido, no alias filled and no
    // message box.
    void Expect(const QString& path)
    {
        MessageBoxSpy spy;
        Ventana v({QStringLiteral("/REQUEST=") + path});
        EXPECT_EQ(v.Status(), NoValido);
        EXPECT_EQ(v.w->alias->text(), QString());
        EXPECT_TRUE(spy.shown().isEmpty());
    }
};

TEST_F(HostileRequestTest, DeeplyNested)
{
    // The file is well formed, so only its nesting depth of 20000 elements can make it fail.
    const int depth = 20000;
    QByteArray text = "<Request>";
    text += QByteArray("<a>").repeated(depth);
    text += QByteArray("</a>").repeated(depth);
    text += "<Alias>x</Alias></Request>";
    Expect(Escribir(QStringLiteral("hondo.xml"), text));
}

TEST_F(HostileRequestTest, Huge)
{
    // A well-formed request far larger than any request could be (65 MiB).
    QFile file(Path(QStringLiteral("enorme.xml")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<Request><Alias>x</Alias><Relleno>");
    // 1 << 20 is 1 MiB; it is written 65 times between the tags.
    const QByteArray block(1 << 20, 'x');
    for (int i = 0; i < 65; ++i)
        file.write(block);
    file.write("</Relleno></Request>");
    file.close();
    Expect(file.fileName());
}

TEST_F(HostileRequestTest, Unreadable)
{
    // For root, the permission change below does not stop reading, so the case could not fail as
    // intended.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads a file whatever its permissions";
    const QString path = Request(QStringLiteral("cerrado.xml"), QStringLiteral("<Alias>x</Alias>"));
    // An empty permission set takes read access from the owner as well.
    QFile::setPermissions(path, QFileDevice::Permissions());
    Expect(path);
}

} // namespace
