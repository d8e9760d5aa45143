// The command line as the logger reads it: choices become items of the
// window's selection lists, nominal values and tolerances become the
// judgement's reference value (and judge as the window does), and every
// mistake is one message.

#include "logger_options.h"
#include "meter_setup.h"

#include "reading/reading_pipeline.h"

#include "profiles/tolerance_check.h"
#include "protocol/frame_encoder.h"

#include <QtTest>

using namespace vorlantlog;

Q_DECLARE_METATYPE(std::optional<int>)

namespace {

ParseOutcome parse(const QStringList &args, LoggerOptions *options, QString *message)
{
    return parseLoggerOptions(QStringList{QStringLiteral("vorlant-log")} + args, options, message);
}

QString hex(const protocol::MeterCommand &command)
{
    return QString::fromLatin1(command.toByteArray().toHex(' ').toUpper());
}

} // namespace

class TestLoggerOptions : public QObject
{
    Q_OBJECT

private slots:
    void frequencies_data();
    void frequencies();
    void nominalValues_data();
    void nominalValues();
    void nominalWithoutUnitWaitsForTheReading_data();
    void nominalWithoutUnitWaitsForTheReading();
    void judgedAsTheOptionsSay_data();
    void judgedAsTheOptionsSay();
    void tolerances_data();
    void tolerances();
    void parameterLetters_data();
    void parameterLetters();
    void mistakes_data();
    void mistakes();
    void setupCommands_data();
    void setupCommands();
};

void TestLoggerOptions::frequencies_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<int>>("item");
    QTest::newRow("auto") << QStringLiteral("auto") << std::optional<int>(0);
    QTest::newRow("100 Hz") << QStringLiteral("100") << std::optional<int>(1);
    QTest::newRow("120 Hz is code 2, not the automatic 0") << QStringLiteral("120") << std::optional<int>(2);
    QTest::newRow("1k") << QStringLiteral("1k") << std::optional<int>(3);
    QTest::newRow("10kHz") << QStringLiteral("10kHz") << std::optional<int>(4);
    QTest::newRow("in hertz") << QStringLiteral("100000") << std::optional<int>(5);
    QTest::newRow("75k is code 11") << QStringLiteral("75k") << std::optional<int>(11);
    QTest::newRow("150k") << QStringLiteral("150K") << std::optional<int>(14);
    QTest::newRow("70k is no test frequency") << QStringLiteral("70k") << std::optional<int>();
    QTest::newRow("1.5k") << QStringLiteral("1.5k") << std::optional<int>();
    QTest::newRow("word") << QStringLiteral("high") << std::optional<int>();
}

void TestLoggerOptions::frequencies()
{
    QFETCH(QString, text);
    QFETCH(std::optional<int>, item);
    QCOMPARE(frequencyItem(text), item);
}

void TestLoggerOptions::nominalValues_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<double>("nominal");
    QTest::addColumn<bool>("secondary");

    using Q = profiles::Quantity;
    QTest::newRow("100n with C") << QStringList{"--primary", "C", "--nominal", "100n", "--tol", "5%"}
                                 << int(Q::Capacitance) << 100e-9 << false;
    QTest::newRow("unit names the kind") << QStringList{"--nominal", "10uH", "--tol", "5%"} << int(Q::Inductance)
                                         << 10e-6 << false;
    QTest::newRow("micro sign") << QStringList{"--nominal", "2.2\u00B5F", "--tol", "5%"} << int(Q::Capacitance)
                                << 2.2e-6 << false;
    QTest::newRow("Greek mu") << QStringList{"--nominal", "4.7\u03BCH", "--tol", "5%"} << int(Q::Inductance)
                              << 4.7e-6 << false;
    QTest::newRow("decimal comma") << QStringList{"--nominal", "4,7kohm", "--tol", "1%"} << int(Q::Resistance)
                                   << 4700.0 << false;
    QTest::newRow("henries without a prefix") << QStringList{"--primary", "L", "--nominal", "2", "--tol", "5%"}
                                              << int(Q::Inductance) << 2.0 << false;
    QTest::newRow("1 GOhm") << QStringList{"--primary", "R", "--nominal", "1G", "--tol", "5%"} << int(Q::Resistance)
                            << 1e9 << false;
    QTest::newRow("secondary D") << QStringList{"--secondary", "D", "--secondary-nominal", "0.05", "--secondary-tol", "<"}
                                 << int(Q::Dissipation) << 0.05 << true;
    QTest::newRow("secondary D with a prefix") << QStringList{"--secondary", "D", "--secondary-nominal", "50m",
                                                              "--secondary-tol", "<"}
                                               << int(Q::Dissipation) << 0.05 << true;
    QTest::newRow("secondary R by its unit") << QStringList{"--secondary-nominal", "10kohm", "--secondary-tol", "10%"}
                                             << int(Q::Resistance) << 10e3 << true;
}

void TestLoggerOptions::nominalValues()
{
    QFETCH(QStringList, args);
    QFETCH(int, quantity);
    QFETCH(double, nominal);
    QFETCH(bool, secondary);

    LoggerOptions options;
    QString message;
    QCOMPARE(parse(args, &options, &message), ParseOutcome::Run);
    const profiles::ReferenceSide &side = secondary ? options.reference.secondary : options.reference.primary;
    const profiles::ReferenceSide &other = secondary ? options.reference.primary : options.reference.secondary;
    QCOMPARE(int(side.quantity), quantity);
    QVERIFY2(qFuzzyCompare(side.nominal, nominal), qPrintable(QString::number(side.nominal)));
    QCOMPARE(side.problem, profiles::ReferenceProblem::None);
    QVERIFY(side.on);
    QVERIFY(!other.on);
    QVERIFY(!options.primaryKindFromReading);
}

void TestLoggerOptions::nominalWithoutUnitWaitsForTheReading_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("nothing else tells") << QStringList{"--nominal", "4.7k", "--tol", "5%"};
    QTest::newRow("the meter chooses") << QStringList{"--primary", "auto", "--nominal", "4.7k", "--tol", "5%"};
}

void TestLoggerOptions::nominalWithoutUnitWaitsForTheReading()
{
    QFETCH(QStringList, args);
    LoggerOptions options;
    QString message;
    QCOMPARE(parse(args, &options, &message), ParseOutcome::Run);
    QVERIFY(options.primaryKindFromReading);
    QVERIFY(options.judges());

    // A first reading of R makes the value 4.7 kOhm; a reading of Z cannot tell.
    for (const int primaryCode : {1, 4}) {
        reading::ReadingPipeline recorder(options.reference, options.primaryKindFromReading);
        protocol::MeterSettings settings;
        settings.primaryAuto = 0;
        settings.primaryCode = std::uint8_t(primaryCode);
        const protocol::MeterFrame frame = protocol::encodeRlcFrame(settings, 4800.0, 0.001, true);
        // Frames before logging (the meter's settings may still change) decide nothing.
        recorder.read(frame, QDateTime::currentDateTime());
        QVERIFY(recorder.failure().isEmpty());
        recorder.setLogging(true);
        const std::optional<reading::Reading> reading = recorder.read(frame, QDateTime::currentDateTime());
        QVERIFY(reading);
        if (primaryCode == 1) {
            QVERIFY(recorder.failure().isEmpty());
            QVERIFY(!reading->rejected()); // 4.8 k within 5 % of 4.7 k
            QVERIFY(std::fabs(reading->primaryDeviation - (4800.0 - 4700.0) / 4700.0 * 100.0) < 1e-6);
        } else {
            QVERIFY2(recorder.failure().contains(QStringLiteral("--nominal")), qPrintable(recorder.failure()));
        }
    }
}

void TestLoggerOptions::judgedAsTheOptionsSay_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("result");
    QTest::addColumn<double>("deviation");
    // A reading of 4.7 kOhm.
    QTest::newRow("within 5 %") << QStringList{"--nominal", "4.7k", "--tol", "5%"} << 0 << 0.0;
    QTest::newRow("outside 2 %") << QStringList{"--nominal", "4.5kohm", "--tol", "2%"} << 1 << 4.4444;
    QTest::newRow("comma, no percent sign") << QStringList{"--nominal", "4,6k", "--tol", "2,5"} << 0 << 2.1739;
    QTest::newRow("at most: above") << QStringList{"--nominal", "4.6k", "--tol", "<"} << 1 << 2.1739;
    QTest::newRow("at most: below") << QStringList{"--nominal", "4.8k", "--tol", "<"} << 0 << -2.0833;
    QTest::newRow("at least: below") << QStringList{"--nominal", "4800", "--tol", ">"} << 1 << -2.0833;
    QTest::newRow("in megaohms") << QStringList{"--nominal", "0.0047M", "--tol", "5%"} << 0 << 0.0;
    QTest::newRow("secondary D at most") << QStringList{"--secondary", "D", "--secondary-nominal", "0.1",
                                                        "--secondary-tol", "<"}
                                         << 2 << 112.7659;
}

void TestLoggerOptions::judgedAsTheOptionsSay()
{
    QFETCH(QStringList, args);
    QFETCH(int, result);
    QFETCH(double, deviation);
    LoggerOptions options;
    QString message;
    QCOMPARE(parse(QStringList{"--primary", "R"} + args, &options, &message), ParseOutcome::Run);
    protocol::RlcReading reading;
    reading.frequencyHz = 1000;
    reading.seriesResistance = 4700.0;
    reading.seriesReactance = 22090.0; // D = 0.21277
    reading.parallelResistance = 4700.0;
    reading.parallelReactance = 22090.0;
    const profiles::JudgeOutcome outcome = profiles::judgeReading(reading, 1, options.reference);
    QCOMPARE(outcome.result, result);
    const std::optional<double> actual =
        options.reference.primary.on ? outcome.primaryDeviation : outcome.secondaryDeviation;
    QVERIFY(actual);
    QVERIFY2(std::fabs(*actual - deviation) < 1e-3, qPrintable(QString::number(*actual)));
}

void TestLoggerOptions::tolerances_data()
{
    QTest::addColumn<QString>("tol");
    QTest::addColumn<bool>("off");
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("percent");
    using K = profiles::ToleranceRule::Kind;
    QTest::newRow("percent") << QStringLiteral("5%") << false << int(K::Percent) << 5.0;
    QTest::newRow("bare number") << QStringLiteral("5") << false << int(K::Percent) << 5.0;
    QTest::newRow("comma and blank") << QStringLiteral("0,25 %") << false << int(K::Percent) << 0.25;
    QTest::newRow("at most") << QStringLiteral("<") << false << int(K::AtMost) << 0.0;
    QTest::newRow("at least") << QStringLiteral(">") << false << int(K::AtLeast) << 0.0;
    QTest::newRow("off") << QStringLiteral("OFF") << true << int(K::Unreadable) << 0.0;
}

void TestLoggerOptions::tolerances()
{
    QFETCH(QString, tol);
    QFETCH(bool, off);
    QFETCH(int, kind);
    QFETCH(double, percent);
    LoggerOptions options;
    QString message;
    QCOMPARE(parse({QStringLiteral("--nominal"), QStringLiteral("1k"), QStringLiteral("--primary"), QStringLiteral("R"),
                    QStringLiteral("--tol"), tol},
                   &options, &message),
             ParseOutcome::Run);
    QCOMPARE(options.reference.primary.on, !off);
    QCOMPARE(int(options.reference.primary.rule.kind), kind);
    QCOMPARE(options.reference.primary.rule.percent, percent);
}

void TestLoggerOptions::parameterLetters_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("item");     // -1: refused
    QTest::addColumn<QString>("message");

    // Item = the meter's code; any case; item 0 is auto.
    const QString p = QStringLiteral("primary");
    const QString s = QStringLiteral("secondary");
    QTest::newRow("primary R") << p << "R" << 1 << QString();
    QTest::newRow("primary c") << p << "c" << 2 << QString();
    QTest::newRow("primary L") << p << "L" << 3 << QString();
    QTest::newRow("primary Z") << p << " Z " << 4 << QString();
    QTest::newRow("primary auto") << p << "auto" << 0 << QString();
    QTest::newRow("primary A") << p << "A" << 0 << QString();
    QTest::newRow("primary Q refused") << p << "Q" << -1 << "--primary Q: choose R, C, L, Z or auto";
    QTest::newRow("secondary R") << s << "R" << 1 << QString();
    QTest::newRow("secondary q") << s << "q" << 2 << QString();
    QTest::newRow("secondary D") << s << "D" << 3 << QString();
    QTest::newRow("secondary a") << s << "a" << 0 << QString();
    QTest::newRow("secondary C refused") << s << "C" << -1 << "--secondary C: choose R, Q, D or auto";
}

void TestLoggerOptions::parameterLetters()
{
    QFETCH(QString, option);
    QFETCH(QString, value);
    QFETCH(int, item);
    QFETCH(QString, message);

    LoggerOptions options;
    QString text;
    const ParseOutcome outcome = parse({QStringLiteral("--") + option, value}, &options, &text);
    if (item < 0) {
        QCOMPARE(outcome, ParseOutcome::Error);
        QCOMPARE(text, message);
        return;
    }
    QCOMPARE(outcome, ParseOutcome::Run);
    const std::optional<int> chosen =
        option == QLatin1String("primary") ? options.choices.primary : options.choices.secondary;
    QCOMPARE(chosen, std::optional<int>(item));
}

void TestLoggerOptions::mistakes_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown option") << QStringList{"--speed", "2"} << QStringLiteral("speed");
    QTest::newRow("stray argument") << QStringList{"out.csv"} << QStringLiteral("out.csv");
    QTest::newRow("level") << QStringList{"--level", "2"} << QStringLiteral("--level 2");
    QTest::newRow("secondary phase is not a choice") << QStringList{"--secondary", "theta"}
                                                     << QStringLiteral("--secondary theta");
    QTest::newRow("interval") << QStringList{"--interval", "5"} << QStringLiteral("--interval 5");
    QTest::newRow("mode") << QStringList{"--mode", "X"} << QStringLiteral("--mode X");
    QTest::newRow("count zero") << QStringList{"--count", "0"} << QStringLiteral("--count 0");
    QTest::newRow("count word") << QStringList{"--count", "many"} << QStringLiteral("--count many");
    QTest::newRow("duration negative") << QStringList{"--duration", "-1"} << QStringLiteral("--duration -1");
    QTest::newRow("twice") << QStringList{"--freq", "1k", "--freq", "10k"} << QStringLiteral("more than once");
    QTest::newRow("format") << QStringList{"--format", "xml"} << QStringLiteral("--format xml");
    QTest::newRow("append to standard output") << QStringList{"--append"} << QStringLiteral("--append");
    QTest::newRow("serve port too large") << QStringList{"--serve", "70000"} << QStringLiteral("--serve 70000");
    QTest::newRow("serve host name") << QStringList{"--serve", "lab:5025"} << QStringLiteral("no IP address");
    QTest::newRow("nominal alone") << QStringList{"--primary", "R", "--nominal", "1k"} << QStringLiteral("--tol");
    QTest::newRow("tolerance alone") << QStringList{"--tol", "5%"} << QStringLiteral("--nominal");
    QTest::newRow("nominal of no kind in RD mode") << QStringList{"--mode", "RD", "--nominal", "1k", "--tol", "5%"}
                                                   << QStringLiteral("--primary");
    QTest::newRow("secondary nominal of no kind") << QStringList{"--secondary-nominal", "1k", "--secondary-tol", "5%"}
                                                  << QStringLiteral("--secondary");
    QTest::newRow("nominal of Z") << QStringList{"--primary", "Z", "--nominal", "1k", "--tol", "5%"}
                                  << QStringLiteral("--primary");
    QTest::newRow("unit against --primary") << QStringList{"--primary", "C", "--nominal", "10uH", "--tol", "5%"}
                                            << QStringLiteral("does not fit");
    QTest::newRow("zero nominal") << QStringList{"--primary", "R", "--nominal", "0", "--tol", "5%"}
                                  << QStringLiteral("above 0");
    QTest::newRow("nominal text") << QStringList{"--primary", "R", "--nominal", "big", "--tol", "5%"}
                                  << QStringLiteral("\"big\"");
    QTest::newRow("tolerance text") << QStringList{"--primary", "R", "--nominal", "1k", "--tol", "-5%"}
                                    << QStringLiteral("\"-5%\"");
    QTest::newRow("farads for the secondary") << QStringList{"--secondary-nominal", "1nF", "--secondary-tol", "5%"}
                                              << QStringLiteral("resistance");
    QTest::newRow("reject without tolerance") << QStringList{"--fail-on-reject"} << QStringLiteral("tolerance");
    QTest::newRow("line without profile") << QStringList{"--line", "2"} << QStringLiteral("--profile");
    QTest::newRow("missing profile") << QStringList{"--profile", "/nonexistent/p.hex1"}
                                     << QStringLiteral("cannot read the profile");
    QTest::newRow("broker password on the command line") << QStringList{"--mqtt", "mqtt://u:secret@host"}
                                                         << QStringLiteral("never taken from the command line");
    QTest::newRow("broker scheme") << QStringList{"--mqtt", "http://host"} << QStringLiteral("mqtt://");
    QTest::newRow("broker path") << QStringList{"--mqtt", "mqtt://host/x"} << QStringLiteral("nothing may follow");
    QTest::newRow("station with a slash") << QStringList{"--mqtt", "mqtt://host", "--station", "a/b"}
                                          << QStringLiteral("--station a/b");
    QTest::newRow("station of dots") << QStringList{"--mqtt", "mqtt://host", "--station", ".."}
                                     << QStringLiteral("--station ..");
    QTest::newRow("wildcard prefix") << QStringList{"--mqtt", "mqtt://host", "--topic-prefix", "plant/#"}
                                     << QStringLiteral("--topic-prefix");
    QTest::newRow("CA without TLS") << QStringList{"--mqtt", "mqtt://host", "--mqtt-ca", "ca.pem"}
                                    << QStringLiteral("mqtts://");
    QTest::newRow("spool bound zero") << QStringList{"--mqtt", "mqtt://host", "--spool-max", "0"}
                                      << QStringLiteral("--spool-max 0");
    QTest::newRow("station without broker") << QStringList{"--station", "st1"} << QStringLiteral("--mqtt");
    QTest::newRow("out without a plan") << QStringList{"--fail-on-out"} << QStringLiteral("--bins FILE");
    QTest::newRow("missing plan") << QStringList{"--bins", "/nonexistent/plan.json"}
                                  << QStringLiteral("--bins /nonexistent/plan.json: the plan cannot be read");
}

void TestLoggerOptions::mistakes()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    LoggerOptions options;
    QString text;
    QCOMPARE(parse(args, &options, &text), ParseOutcome::Error);
    QVERIFY2(text.contains(message), qPrintable(text));
    QVERIFY(!text.contains(QLatin1Char('\n')));
}

void TestLoggerOptions::setupCommands_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("brightnessOn");
    QTest::addColumn<QStringList>("commands");

    QTest::newRow("nothing asked") << QStringList{} << true << QStringList{};
    // Over the defaults: 01 (brightness on); 04 10 kHz by hand, circuit automatic;
    // B2 main C, secondary D, sound on; 22 level 0.5 V by hand, interval 1 s.
    QTest::newRow("frequency, level, parameters")
        << QStringList{"--freq", "10k", "--level", "0.5", "--primary", "C", "--secondary", "D"} << true
        << QStringList{QStringLiteral("01 04 B2 22 0A")};
    // Series, 1 kHz, R, Q, 0.5 V, interval 1 s, brightness off; the sound stays on as reported.
    QTest::newRow("series with brightness off")
        << QStringList{"--circuit", "series", "--freq", "1k", "--primary", "R", "--secondary", "Q", "--level", "0.5",
                       "--interval", "1"}
        << false << QStringList{QStringLiteral("41 83 A1 22 0A")};
    // Automatic frequency goes out as code 4 with its flag; automatic level keeps level 1.
    QTest::newRow("automatic choices") << QStringList{"--freq", "auto", "--level", "auto", "--circuit", "parallel",
                                                      "--interval", "0.5"}
                                       << true << QStringList{QStringLiteral("01 64 80 39 0A")};
    QTest::newRow("mode first, then settings") << QStringList{"--mode", "U", "--freq", "100"} << true
                                               << QStringList{QStringLiteral("83 01 01 01 0A"),
                                                              QStringLiteral("01 01 80 21 0A")};
    QTest::newRow("mode alone, brightness off") << QStringList{"--mode", "RD"} << false
                                                << QStringList{QStringLiteral("C2 01 01 01 0A")};
}

void TestLoggerOptions::setupCommands()
{
    QFETCH(QStringList, args);
    QFETCH(bool, brightnessOn);
    QFETCH(QStringList, commands);

    LoggerOptions options;
    QString message;
    QCOMPARE(parse(args, &options, &message), ParseOutcome::Run);
    // The meter reported its defaults with the frequency chosen by itself.
    protocol::MeterSettings reported;
    reported.freqCode = 3;
    QStringList sent;
    for (const protocol::MeterCommand &command :
         vorlantlog::setupCommands(options, reported, brightnessOn, protocol::UnitTexts::design()))
        sent << hex(command);
    QCOMPARE(sent, commands);
}

QTEST_GUILESS_MAIN(TestLoggerOptions)
#include "tst_logger_options.moc"
