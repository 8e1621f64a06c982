/*
 * Tests how C library locale formats become TFormatSettings, and how dates are formatted and
 * parsed with the process-wide settings that FormatSettings() returns. The fixture copies those
 * settings in SetUp and writes them back in TearDown, so a test may change them through Use
 * without leaking into later tests. One test compiles real locales with localedef into a temporary
 * directory named by LOCPATH and selects each one through LC_ALL. EnvironmentValue puts both
 * variables back afterwards.
 */
#include "platform/FormatSettings.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Sets the process-wide settings for one test and puts the old ones back.
class FormatSettingsTest : public ::testing::Test {
protected:
    // FormatSettings() yields the one shared, assignable object; this copy is what TearDown writes
    // back.
    void SetUp() override { saved_ = FormatSettings(); }
    void TearDown() override { FormatSettings() = saved_; }

    // Sets only the three fields that formatting and parsing read here; the decimal separator
    // keeps its saved value.
    static void Use(const QString& shortDateFormat, QChar dateSeparator, QChar timeSeparator = u':')
    {
        FormatSettings().ShortDateFormat = shortDateFormat;
        FormatSettings().DateSeparator = dateSeparator;
        FormatSettings().TimeSeparator = timeSeparator;
    }

    // z is milliseconds, and every part after the day defaults to zero, so At(2023, 1, 31) is
    // midnight.
    static TDateTime At(int y, int m, int d, int h = 0, int n = 0, int s = 0, int z = 0)
    {
        return DateTimeConv::FromQDateTime(QDateTime(QDate(y, m, d), QTime(h, n, s, z)));
    }

private:
    TFormatSettings saved_;
};

TEST_F(FormatSettingsTest, TranslatesTheCLibraryFormats)
{
    struct Case {
        QString dateFormat;
        QString timeFormat;
        QString radix;
        QString shortDateFormat;
        QChar dateSeparator;
        QChar timeSeparator;
        QChar decimalSeparator;
    };
    // A '.', '-' or '/' between fields becomes the date separator and is written as '/' in the
    // pattern, so %d.%m.%Y gives dd/MM/yyyy with '.'. Spaces and other characters stay literal and
    // leave '/' as the separator. %F and %D expand to their year-first and month-first forms.
    // Empty inputs give MM/dd/yy, '/', ':' and '.'.
    const Case cases[] = {
        {"%m/%d/%y", "%H:%M:%S", ".", "MM/dd/yy", u'/', u':', u'.'},     // C, POSIX
        {"%d/%m/%Y", "%T", ",", "dd/MM/yyyy", u'/', u':', u','},          // es_ES
        {"%d.%m.%Y", "%T", ",", "dd/MM/yyyy", u'.', u':', u','},          // de_DE
        {"%Y-%m-%d", "%H:%M:%S", ".", "yyyy/MM/dd", u'-', u':', u'.'},    // sv_SE
        {"%F", "%T", ".", "yyyy/MM/dd", u'-', u':', u'.'},
        {"%D", "%r", ".", "MM/dd/yy", u'/', u':', u'.'},
        {"%e/%-m/%Y", "%H.%M.%S", ".", "d/MM/yyyy", u'/', u'.', u'.'},
        {"%Y年%m月%d日", "%H時%M分%S秒", ".", "yyyy年MM月dd日", u'/', u':', u'.'},
        {"%d %b %Y", "%T", ".", "dd MMM yyyy", u'/', u':', u'.'},
        {"", "", "", "MM/dd/yy", u'/', u':', u'.'},
    };
    for (const Case& c : cases) {
        const TFormatSettings s = FormatSettingsFromLangInfo(c.dateFormat, c.timeFormat, c.radix);
        EXPECT_EQ(s.ShortDateFormat, c.shortDateFormat) << c.dateFormat.toStdString();
        EXPECT_EQ(s.DateSeparator, c.dateSeparator) << c.dateFormat.toStdString();
        EXPECT_EQ(s.TimeSeparator, c.timeSeparator) << c.timeFormat.toStdString();
        EXPECT_EQ(s.DecimalSeparator, c.decimalSeparator) << c.radix.toStdString();
    }
}

// Sets an environment variable for one scope and puts the old value back.
class EnvironmentValue {
public:
    // had_ is kept apart from old_ because qgetenv returns an empty array both for an unset
    // variable and for one set to empty, and the destructor must tell these apart.
    EnvironmentValue(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentValue()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    // Points at the caller's string, so that string must outlive this object; the tests pass
    // literals.
    const char* name_;
    bool had_;
    QByteArray old_;
};

TEST_F(FormatSettingsTest, ReadsTheUserLocaleOfTheCLibrary)
{
    struct Case {
        const char* locale;
        QString shortDateFormat;
        QChar dateSeparator;
        QChar decimalSeparator;
    };
    const Case cases[] = {
        {"de_DE", "dd/MM/yyyy", u'.', u','},
        {"en_US", "MM/dd/yyyy", u'/', u'.'},
        {"sv_SE", "yyyy/MM/dd", u'-', u','},
        {"es_ES", "dd/MM/yy", u'/', u','},
    };
    // The machine may have no locales installed: compile them into a private directory.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Set once for the whole loop so every locale compiled below is found in the temporary
    // directory.
    const EnvironmentValue path("LOCPATH", QFile::encodeName(dir.path()));
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.locale) + QStringLiteral(".UTF-8");
        QProcess localedef;
        localedef.start(QStringLiteral("localedef"), {QStringLiteral("-i"), QString::fromLatin1(c.locale),
                                                      QStringLiteral("-f"), QStringLiteral("UTF-8"),
                                                      dir.filePath(name)});
        // waitForFinished(-1) waits without a timeout. GTEST_SKIP returns from the whole test, so
        // one locale that cannot be built skips all that follow it.
        if (!localedef.waitForFinished(-1) || localedef.exitStatus() != QProcess::NormalExit
            || localedef.exitCode() > 1) // 1 only warns
            GTEST_SKIP() << "localedef cannot build " << c.locale << ": " << localedef.readAllStandardError().toStdString();
        // Scoped to one iteration, so LC_ALL is restored before the next locale. The test relies
        // on LocaleFormatSettings reading the environment at each call.
        const EnvironmentValue all("LC_ALL", name.toLatin1());
        const TFormatSettings s = LocaleFormatSettings();
        EXPECT_EQ(s.ShortDateFormat, c.shortDateFormat) << c.locale;
        EXPECT_EQ(s.DateSeparator, c.dateSeparator) << c.locale;
        EXPECT_EQ(s.TimeSeparator, QChar(u':')) << c.locale;
        EXPECT_EQ(s.DecimalSeparator, c.decimalSeparator) << c.locale;
    }
}

TEST_F(FormatSettingsTest, ProcessSettingsStartFromTheLocale)
{
    // Whatever the machine's locale, the start values are usable.
    const TFormatSettings& s = FormatSettings();
    EXPECT_FALSE(s.ShortDateFormat.isEmpty());
    EXPECT_FALSE(s.DateSeparator.isNull());
    EXPECT_FALSE(s.TimeSeparator.isNull());
    EXPECT_FALSE(s.DecimalSeparator.isNull());
}

TEST_F(FormatSettingsTest, FormatsPatternsWithTheProcessSeparators)
{
    struct Case {
        QChar dateSeparator;
        QChar timeSeparator;
        QString pattern;
        TDateTime value;
        QString text;
    };
    const TDateTime afternoon = At(2023, 1, 31, 14, 5, 9, 7);
    // The '/' and ':' of a pattern become the settings' separators, while other literals such as
    // '-' stay. Letters ignore case and n is minutes. A single letter drops padding, so d/m/y
    // gives 4/3/05, and z is milliseconds. Quoted text and unknown letters such as x are copied as
    // written.
    const Case cases[] = {
        {u'/', u':', "dd/MM/yyyy", afternoon, "31/01/2023"},
        {u'.', u':', "dd/MM/yyyy", afternoon, "31.01.2023"},
        {u'/', u':', "MM/dd/yyyy HH:nn:ss", afternoon, "01/31/2023 14:05:09"},
        {u'-', u'.', "MM/dd/yyyy HH:nn:ss", afternoon, "01-31-2023 14.05.09"},
        {u'/', u':', "DD/MM/YY", afternoon, "31/01/23"},
        {u'/', u':', "yyyy-MM-dd HH:nn:ss", At(2023, 1, 31), "2023-01-31 00:00:00"},
        {u'/', u':', "yyyyMMddhhnnsszzz", afternoon, "20230131140509007"},
        {u'/', u':', "yyyyMMddhhnn", At(2024, 12, 5, 23, 59), "202412052359"},
        {u'/', u':', "hh:mm", afternoon, "14:05"},     // m after an hour is minutes
        {u'/', u':', "d/m/y h:n:s z", At(2005, 3, 4, 6, 7, 8, 9), "4/3/05 6:7:8 9"},
        {u'/', u':', "dd/MM/yyyy", 0.0, "30/12/1899"},
        {u'/', u':', "'dd' dd \"at\" hh", afternoon, "dd 31 at 14"},
        {u'/', u':', "x-y", afternoon, "x-23"},
    };
    for (const Case& c : cases) {
        Use(QStringLiteral("dd/MM/yyyy"), c.dateSeparator, c.timeSeparator);
        EXPECT_EQ(FormatDateTime(c.pattern, c.value), c.text) << c.pattern.toStdString();
    }
}

// The settings' format and separator decide how text is read; date is checked only when ok is
// true.
struct ReadCase {
    QString format;
    QChar separator;
    QString text;
    bool ok;
    QDate date;
};

TEST_F(FormatSettingsTest, ReadsDatesByTheOrderAndSeparatorOfTheSettings)
{
    const QDate jan15(2024, 1, 15);
    // The first of d, m, y or e in the format, ignoring case, fixes the field order, and month
    // first is the default. Spaces may surround fields, and one trailing separator may follow, but
    // a second separator, other text or a time is refused. The fields must form a real date with a
    // year from 1 to 9999. A one-digit year is taken as written: 1/1/1 is year 1.
    const ReadCase cases[] = {
        // Day first.
        {"dd/MM/yyyy", u'/', "15/01/2024", true, jan15},
        {"dd/MM/yyyy", u'/', "15/1/2024", true, jan15},
        {"dd/MM/yyyy", u'/', " 15 / 01 /  2024", true, jan15},
        {"dd/MM/yyyy", u'/', "15/01/2024/", true, jan15},
        {"dd/MM/yyyy", u'/', "15/01/2024 / ", true, jan15},
        {"dd/MM/yyyy", u'/', "15/01/2024  ", true, jan15},
        {"dd/MM/yyyy", u'/', "15/01/2024//", false, {}},
        {"dd/MM/yyyy", u'/', "15/01/2024 x", false, {}},
        {"dd/MM/yyyy", u'/', "15/01/2024 10:20", false, {}},
        {"dd/MM/yyyy", u'/', "01/15/2024", false, {}},
        {"dd/MM/yyyy", u'/', "31/02/2024", false, {}},
        {"dd/MM/yyyy", u'/', "29/02/2024", true, QDate(2024, 2, 29)},
        {"dd/MM/yyyy", u'/', "29/02/2023", false, {}},
        {"dd/MM/yyyy", u'/', "15.01.2024", false, {}},
        {"dd/MM/yyyy", u'/', "15/01", false, {}},
        {"dd/MM/yyyy", u'/', "", false, {}},
        {"dd/MM/yyyy", u'/', "//2024", false, {}},
        {"dd/MM/yyyy", u'/', "+15/01/2024", false, {}},
        {"dd/MM/yyyy", u'/', "\t15/01/2024", false, {}},
        {"dd/MM/yyyy", u'/', "15/01/0", false, {}},
        {"dd/MM/yyyy", u'/', "15/01/99999999999", false, {}},
        {"dd/MM/yyyy", u'/', "1/1/1", true, QDate(1, 1, 1)},
        {"dd/MM/yyyy", u'/', "31/12/9999", true, QDate(9999, 12, 31)},
        // Month first, and the default when the format names no field.
        {"MM/dd/yyyy", u'/', "01/15/2024", true, jan15},
        {"MM/dd/yyyy", u'/', "15/01/2024", false, {}},
        {"MM/dd/yyyy", u'/', "05/01/2024", true, QDate(2024, 5, 1)},
        {"", u'/', "01/15/2024", true, jan15},
        {"'at' dd", u'/', "15/01/2024", true, jan15}, // the first of d, m, y, e decides
        // Year first, by y or by e.
        {"yyyy-MM-dd", u'-', "2024-01-15", true, jan15},
        {"yyyy/MM/dd", u'-', "2024-01-15", true, jan15},
        {"ee/MM/dd", u'/', "2024/01/15", true, jan15},
        {"yyyy-MM-dd", u'-', "2024/01/15", false, {}},
        // Other separators.
        {"dd.MM.yyyy", u'.', "15.01.2024", true, jan15},
        {"dd.MM.yyyy", u'.', "15.01.2024.", true, jan15},
        {"dd.MM.yyyy", u'.', "15/01/2024", false, {}},
        {"DD/mm/YYYY", u'/', "15/01/2024", true, jan15},
    };
    for (const ReadCase& c : cases) {
        Use(c.format, c.separator);
        // Starts at a sentinel so a failed parse can be shown to leave value untouched.
        TDateTime value = -7;
        const bool ok = TryStrToDate(c.text, value);
        EXPECT_EQ(ok, c.ok) << c.format.toStdString() << " [" << c.text.toStdString() << "]";
        if (c.ok)
            EXPECT_EQ(DateTimeConv::ToQDate(value), c.date) << c.text.toStdString();
        else
            EXPECT_EQ(value, -7) << "value touched on failure: " << c.text.toStdString();
    }
}

TEST_F(FormatSettingsTest, ReadDateHasNoTimeOfDay)
{
    Use(QStringLiteral("dd/MM/yyyy"), u'/');
    TDateTime value = 0;
    ASSERT_TRUE(TryStrToDate(QStringLiteral("31/01/2023"), value));
    // 44957 is the day count from 30/12/1899 to 31/01/2023, and the exact compare shows no
    // fraction of a day.
    EXPECT_EQ(value, 44957.0);
}

} // namespace
