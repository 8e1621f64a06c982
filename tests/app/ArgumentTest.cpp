// Which command-line argument names the request file.
#include "VentanaFixture.h"

namespace {

// One case: the arguments, the status expected afterwards and the path expected in the box, with
// the same placeholders as the arguments.
struct Arguments {
    const char* name;
    QStringList arguments; // "{ok}" is a good request, "{dir}" the test's directory
    QString status;
    QString shownPath;
};

class ArgumentTest : public VentanaTest, public ::testing::WithParamInterface<Arguments> {
protected:
    void SetUp() override
    {
        VentanaTest::SetUp();
        ok = Request(QStringLiteral("Pedido.Xml"), QStringLiteral("<Alias>ok</Alias>"));
        // A symbolic link beside the request for the LinkToTheRequest case; its result goes
        // unchecked, so a failed link only fails that case.
        QFile::link(ok, Path(QStringLiteral("enlace.xml")));
    }
    QString Expand(QString text) const
    {
        // For example "{dir}/falta.xml" becomes the temporary directory's path followed by
        // "/falta.xml".
        return text.replace(QStringLiteral("{ok}"), ok).replace(QStringLiteral("{dir}"), dir.path());
    }
    QString ok;
};

TEST_P(ArgumentTest, FindsTheRequest)
{
    QStringList arguments;
    for (const QString& argument : GetParam().arguments)
        arguments << Expand(argument);
    Ventana v(arguments);

    EXPECT_EQ(v.Status(), GetParam().status);
    EXPECT_EQ(v.w->archivoRequest->text(), Expand(GetParam().shownPath));
    // Only the NoConecto cases expect "ok" in the alias box; every other status expects it empty.
    EXPECT_EQ(v.w->alias->text(), GetParam().status == NoConecto ? QStringLiteral("ok") : QString());
}

// gtest builds each test name from the name field, so names must be unique and use only letters,
// digits and underscores. In LastOneWinsEvenWhenMissing the later argument names a missing file,
// so the status is NoExiste and that path is shown although an earlier one was good.
INSTANTIATE_TEST_SUITE_P(
    Rules, ArgumentTest,
    ::testing::Values(
        Arguments{"UpperCase", {"/REQUEST={ok}"}, NoConecto, "{ok}"},
        Arguments{"LowerCaseName", {"/request={ok}"}, NoConecto, "{ok}"},
        Arguments{"MixedCaseName", {"/ReQuEsT={ok}"}, NoConecto, "{ok}"},
        Arguments{"LastOneWins", {"/REQUEST={dir}/falta.xml", "/REQUEST={ok}"}, NoConecto, "{ok}"},
        Arguments{"LastOneWinsEvenWhenMissing", {"/REQUEST={ok}", "/request={dir}/falta.xml"},
                  NoExiste, "{dir}/falta.xml"},
        Arguments{"EmptyArgumentsSkipped", {"", "/REQUEST={ok}", ""}, NoConecto, "{ok}"},
        Arguments{"EmptyArgumentsBetween", {"/REQUEST={dir}/falta.xml", "", "/REQUEST={ok}"}, NoConecto, "{ok}"},
        Arguments{"OtherArgumentsIgnored", {"-platform", "x", "/REQUEST={ok}", "/OTRO=1"}, NoConecto, "{ok}"},
        Arguments{"PathKeepsItsLetters", {"/request={dir}/Pedido.Xml"}, NoConecto, "{dir}/Pedido.Xml"},
        Arguments{"PathInOtherCaseIsAnotherFile", {"/REQUEST={dir}/PEDIDO.XML"}, NoExiste,
                  "{dir}/PEDIDO.XML"},
        Arguments{"LinkToTheRequest", {"/REQUEST={dir}/enlace.xml"}, NoConecto, "{dir}/enlace.xml"},
        Arguments{"QuotesAroundThePathAreDropped", {"/REQUEST=\"{ok}\""}, NoConecto, "{ok}"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
