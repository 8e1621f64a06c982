/*
 * Checks the two date readers, strYYYYMMDDtodate and IXmlValorDate, running every case under each
 * of five locale settings in turn. The expected results therefore may not depend on the short date
 * format or separator. Each test saves FormatSettings in SetUp and restores it in TearDown, since
 * Use changes them. Bad dates, short texts and stray characters all read as 0.
 */
#include "common/Funciones_Xml.h"
#include "platform/FormatSettings.h"
#include "XmlDoc.h"

#include <gtest/gtest.h>

namespace {

struct Settings {
    const char* shortDateFormat;
    QChar separator;
};

// The YYYYMMDD readers give the same dates under every locale's settings.
const Settings AllSettings[] = {
    {"dd/MM/yyyy", u'/'}, {"MM/dd/yyyy", u'/'}, {"yyyy-MM-dd", u'-'}, {"dd.MM.yyyy", u'.'}, {"M/d/yy", u'/'},
};

class DateReadersTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = FormatSettings(); }
    void TearDown() override { FormatSettings() = saved_; }

    static void Use(const Settings& s)
    {
        FormatSettings().ShortDateFormat = QString::fromUtf8(s.shortDateFormat);
        FormatSettings().DateSeparator = s.separator;
    }

    // Builds the expected day through QDate and DateTimeConv, so it does not depend on
    // FormatSettings.
    static TDateTime Day(int y, int m, int d) { return DateTimeConv::FromQDate(QDate(y, m, d)); }

private:
    TFormatSettings saved_;
};

TEST_F(DateReadersTest, YYYYMMDDIsYearMonthDayWhateverTheLocale)
{
    struct Case {
        QString text;
        TDateTime value;
    };
    // Only the first eight characters are read, and all must be ASCII digits. Year 0000, month 13,
    // day 00 and 30 February give 0. A leading blank shifts the digits, and fullwidth digits are
    // not accepted.
    const Case cases[] = {
        {"20240115", Day(2024, 1, 15)},
        {"20240105", Day(2024, 1, 5)},  // not 1 May in a month-first locale
        {"20240229", Day(2024, 2, 29)},
        {"99991231", Day(9999, 12, 31)},
        {"00010101", Day(1, 1, 1)},
        {"202401150930", Day(2024, 1, 15)}, // characters after the eighth are ignored
        {"20240131T10:20", Day(2024, 1, 31)},
        {"", 0}, {"2024", 0}, {"2024011", 0}, {"20240230", 0}, {"20231301", 0}, {"20240100", 0},
        {"00000101", 0}, {"2024011x", 0}, {" 20240115", 0}, {"2024 1 5", 0}, {"2024-1-5", 0},
        {QStringLiteral(u"２０２４０１１５"), 0},
    };
    for (const Settings& s : AllSettings) {
        Use(s);
        for (const Case& c : cases) {
            EXPECT_EQ(Funciones_Xml::strYYYYMMDDtodate(c.text), c.value)
                << s.shortDateFormat << " [" << c.text.toStdString() << "]";
        }
        // Reading leaves the settings as they were.
        EXPECT_EQ(FormatSettings().ShortDateFormat, QString::fromUtf8(s.shortDateFormat));
    }
}

TEST_F(DateReadersTest, XmlValorDateReadsTheExactChild)
{
    struct Case {
        const char* document;
        QString format;
        TDateTime value;
    };
    // The format fixes the positions of year, month and day, and whatever stands between them is
    // skipped, as 2024x01y15 shows. With yyyyMMdd, a dashed value puts "-0" where the month is
    // read, giving 0. CDATA content is not read, the element name must match with its case, and a
    // namespace prefix on the child does not stop the match.
    const Case cases[] = {
        {"<r><v>20240131</v></r>", "yyyyMMdd", Day(2024, 1, 31)},
        {"<r><v>2024013199</v></r>", "yyyyMMdd", Day(2024, 1, 31)},
        {"<r><v>2024-01-15T10:20:30</v></r>", "yyyy-MM-dd", Day(2024, 1, 15)},
        {"<r><v>2024/01/15</v></r>", "yyyy/MM/dd", Day(2024, 1, 15)},
        {"<r><v>2024x01y15</v></r>", "yyyy-MM-dd", Day(2024, 1, 15)},
        {"<r><v>2024-01-15</v></r>", "yyyyMMdd", 0},     // the dashes stay in place
        {"<r><v>2024-01-15</v></r>", "YYYY-MM-DD", 0},   // the format is compared with its case
        {"<r><v> 20240131</v></r>", "yyyyMMdd", 0},      // not trimmed: the digits shift
        {"<r><v>20241301</v></r>", "yyyyMMdd", 0},
        {"<r><v/></r>", "yyyyMMdd", 0},
        {"<r><v><![CDATA[20240131]]></v></r>", "yyyyMMdd", 0},
        {"<r><V>20240131</V></r>", "yyyyMMdd", 0},       // no lookup without case for dates
        {"<r><w>20240131</w></r>", "yyyyMMdd", 0},
        {"<r xmlns:x=\"urn:x\"><x:v>20240131</x:v></r>", "yyyyMMdd", Day(2024, 1, 31)},
    };
    for (const Settings& s : AllSettings) {
        Use(s);
        for (const Case& c : cases) {
            const XmlDoc doc(QString::fromUtf8(c.document));
            EXPECT_EQ(IXmlValorDate(doc.Root(), QStringLiteral("v"), c.format), c.value)
                << s.shortDateFormat << " " << c.document << " " << c.format.toStdString();
        }
    }
}

} // namespace
