// The OpenQASM 2.0 translation on the core alone: its exact text for a
// table of circuits, Run's refusals, and the translations read and simulated
// by an independent reader (the npm package quantum-circuit, installed by
// the test set-up from tests/qasm/package-lock.json): textbook amplitudes
// for the textbook circuits, and no complaint for any test circuit or fuzz
// seed.

#include "circuit/Circuit.h"
#include "circuit/CircuitLines.h"
#include "circuit/Qasm.h"
#include "support/CircuitRows.h"
#include "text/Errors.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <complex>

namespace {

using Amplitudes = QList<std::complex<double>>;

using Rows = CircuitRows;

// The counts become text because a Circuit stores them as text, which is also why some rows below
// can replace them with odd spellings. Each inner list of rows is one qubit, its cells the steps
// from left to right, written phase:gate.
Circuit circuitOf(int qubits, int steps, const QByteArrayList &states, const Rows &rows)
{
    return CircuitOfRows(QByteArray::number(qubits), QByteArray::number(steps), states, rows);
}

// The translation after its header comment and include line.
QByteArray body(const QByteArray &text)
{
    // Without the include line the whole text comes back, so a failed comparison shows what was
    // really written. Opaque declarations stand after that line and therefore stay in the body.
    const QByteArray include = "include \"qelib1.inc\";\n";
    const qsizetype at = text.indexOf(include);
    return at < 0 ? text : text.mid(at + include.size());
}

// A caller must look at error before results: when the number of answers is wrong, both are
// filled.
struct ReaderRun
{
    QString error; // why the reader could not be run; empty when it ran
    QList<QJsonObject> results; // one a file, in order
};

// The folder is fixed at compile time by a definition from the build.
QString readerModules()
{
    return QStringLiteral(CALVEX_QASM_READER_MODULES);
}

// The reader over the files, or why it cannot run.
ReaderRun runReader(const QStringList &files)
{
    ReaderRun run;
    // An empty path means that node is not on the PATH. Either missing piece gives the same
    // message, and no process is started.
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty() || !QDir(readerModules() + QStringLiteral("/quantum-circuit")).exists()) {
        run.error = QStringLiteral("the OpenQASM reader is not installed (node and %1: "
                                   "bash scripts/test.sh installs them)")
                        .arg(readerModules());
        return run;
    }
    QProcess reader;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Node also searches the folders of NODE_PATH, so the script can load the package although the
    // package is not installed beside it.
    environment.insert(QStringLiteral("NODE_PATH"), readerModules());
    reader.setProcessEnvironment(environment);
    reader.start(node,
                 QStringList {QStringLiteral("--no-warnings"),
                              QStringLiteral(CALVEX_SOURCE_DIR "/tests/qasm/read-qasm.js")}
                     + files);
    // All files share one limit of four minutes. A reader that could not start ends here too,
    // because the wait then returns false.
    if (!reader.waitForFinished(240000) || reader.exitCode() != 0) {
        run.error = QStringLiteral("the reader failed: ")
            + QString::fromUtf8(reader.readAllStandardError());
        return run;
    }
    // The reader prints one JSON object a line. The last line break leaves an empty piece, which
    // is skipped so that it does not count as an answer.
    for (const QByteArray &line : reader.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            run.results << QJsonDocument::fromJson(line).object();
    }
    // Callers pair results with files by position, which holds only when there is one answer for
    // each file.
    if (run.results.size() != files.size())
        run.error = QStringLiteral("the reader answered for %1 of %2 files")
                        .arg(run.results.size())
                        .arg(files.size());
    return run;
}

// Without the reader the test cannot judge; under CI, where the scripts
// install it, that is a failure, elsewhere a skip that says how to get it.
#define REQUIRE_READER(run)                                                                        \
    do {                                                                                           \
        if (!(run).error.isEmpty()) {                                                              \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                               \
                QFAIL(qPrintable((run).error));                                                    \
            QSKIP(qPrintable((run).error));                                                        \
        }                                                                                          \
    } while (false)

// Turns degrees into the radians std::polar expects, with acos(-1) as pi: polar(90) is i, up to
// rounding.
std::complex<double> polar(double degrees, double length = 1)
{
    return std::polar(length, degrees * std::acos(-1.0) / 180);
}

// A basis state's vector: amplitude 1 at index, qubit r being bit r.
Amplitudes basis(int qubits, int index, std::complex<double> amplitude = 1)
{
    // The vector has 2 to the power of qubits entries. basis(3, 5) has eight with the 1 at index
    // 5, binary 101: qubits 0 and 2 are 1, qubit 1 is 0.
    Amplitudes state(qsizetype(1) << qubits, 0);
    state[index] = amplitude;
    return state;
}

} // namespace

// Lets a whole circuit be a column of the data tables.
Q_DECLARE_METATYPE(Circuit)

class TestQasm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void translation_data();
    void translation();
    void header();
    void refusesWhatRunRefuses_data();
    void refusesWhatRunRefuses();
    void namesTheCellsWithoutTextbookReading();
    void simulatedAmplitudes_data();
    void simulatedAmplitudes();
    void everyTestCircuitIsRead();
};

// The expected text starts after the include line, so the fixed header is left to header(). The
// rows cover the textbook gates, the opaque ones and the spellings that are read leniently.
void TestQasm::translation_data()
{
    QTest::addColumn<Circuit>("circuit");
    QTest::addColumn<QByteArray>("expected");

    // H drops its phase of 45, an empty phase counts as 0, and the lower-case h is no known gate
    // and becomes the identity.
    QTest::newRow("single gates, fills of Run")
        << circuitOf(1, 5, {"|0>"}, {{"45:H", ":Ph", "-90:Ph", "7:I", "0:h"}})
        << QByteArray("qreg q[1];\n"
                      "// step 1\nh q[0];\n"
                      "// step 2\nu1(0*pi/180) q[0];\n"
                      "// step 3\nu1(-90*pi/180) q[0];\n"
                      "// step 4\nid q[0];\n"
                      "// step 5\nid q[0];\n");
    // A plus sign and leading blanks are accepted, and $ starts a hexadecimal number, so $10 is
    // 16.
    QTest::newRow("phases as Run reads them")
        << circuitOf(1, 3, {"|0>"}, {{"+45:Ph", "$10:Ph", "  -360:Ph"}})
        << QByteArray("qreg q[1];\n"
                      "// step 1\nu1(45*pi/180) q[0];\n"
                      "// step 2\nu1(16*pi/180) q[0];\n"
                      "// step 3\nu1(-360*pi/180) q[0];\n");
    // |0> is where a qubit starts, so only |1> needs a gate, an x. The match is exact: |0> with a
    // blank after it is treated as NoP. With no steps, no step comments follow.
    QTest::newRow("initial states") << circuitOf(4, 0, {"|1>", "NoP", "|0>", "|0> "}, {})
                                    << QByteArray("qreg q[4];\n"
                                                  "x q[0];\n"
                                                  "// q[1] starts as NoP: left in |0>\n"
                                                  "// q[3] starts as NoP: left in |0>\n");
    // The H of qubit 1 is written before the cx, although the CN stands on qubit 0: a step's plain
    // gates come first, its controlled gate last.
    QTest::newRow("cx, control first, H before it")
        << circuitOf(3, 1, {"|0>", "|0>", "|0>"}, {{":CN"}, {":H"}, {":Cntr"}})
        << QByteArray("qreg q[3];\n"
                      "// step 1\nh q[1];\ncx q[2], q[0];\n");
    // Controls are listed in rising order with the target last, hence q[0], q[2], q[1] for a
    // target in the middle. The phases 5 and 30 on the Cntr cells leave no trace; cu1 takes the
    // -45 of its CPh.
    QTest::newRow("ccx and cu1") << circuitOf(
        3, 2, {"|0>", "|0>", "|0>"}, {{":Cntr", ":I"}, {":CCN", "30:Cntr"}, {"5:Cntr", "-45:CPh"}})
                                 << QByteArray(
                                        "qreg q[3];\n"
                                        "// step 1\nccx q[0], q[2], q[1];\n"
                                        "// step 2\nid q[0];\ncu1(-45*pi/180) q[1], q[2];\n");
    // The opaque gates are declared ahead of the register. Ft1 stands alone and is ft1; Ft2 has
    // one control, so its name ends in _c1 and the control comes before the target.
    QTest::newRow("Ft gates, alone and controlled")
        << circuitOf(2, 2, {"|0>", "|0>"}, {{"45:Ft1", ":Cntr"}, {":H", "-5:Ft2"}})
        << QByteArray("opaque ft1(phase) a;\n"
                      "opaque ft2_c1(phase) c0, t;\n"
                      "qreg q[2];\n"
                      "// step 1\nft1(45*pi/180) q[0];\nh q[1];\n"
                      "// step 2\nft2_c1(-5*pi/180) q[0], q[1];\n");
    // CN is textbook with exactly one control, so it is opaque with none and with two. Steps 1 and
    // 3 both use cn, which has a single declaration.
    QTest::newRow("wrong number of controls, declared once a name")
        << circuitOf(3, 3, {"|0>", "|0>", "|0>"},
                     {{":CN", ":Cntr", ":CN"}, {":I", ":Cntr", ":I"}, {":I", ":CN", "10:CPh"}})
        << QByteArray("opaque cn(phase) a;\n"
                      "opaque cn_c2(phase) c0, c1, t;\n"
                      "opaque cph(phase) a;\n"
                      "qreg q[3];\n"
                      "// step 1\ncn(0*pi/180) q[0];\nid q[1];\nid q[2];\n"
                      "// step 2\ncn_c2(0*pi/180) q[0], q[1], q[2];\n"
                      "// step 3\ncn(0*pi/180) q[0];\nid q[1];\ncph(10*pi/180) q[2];\n");
    // One Cntr serves two gates here, so neither becomes cx or cu1. Both are opaque and list the
    // same control, q[1].
    QTest::newRow("two controlled gates in a step")
        << circuitOf(3, 1, {"|0>", "|0>", "|0>"}, {{":CN"}, {":Cntr"}, {"20:CPh"}})
        << QByteArray("opaque cn_c1(phase) c0, t;\n"
                      "opaque cph_c1(phase) c0, t;\n"
                      "qreg q[3];\n"
                      "// step 1\ncn_c1(0*pi/180) q[1], q[0];\ncph_c1(20*pi/180) q[1], q[2];\n");
    // The lower-case cn turns into the identity, which leaves the Cntr nothing to control. It then
    // becomes a gate of its own and, unlike a Cntr that controls, keeps its phase.
    QTest::newRow("lone Cntr, with a typo Run makes I")
        << circuitOf(2, 1, {"|0>", "|0>"}, {{"90:Cntr"}, {":cn"}})
        << QByteArray("opaque cntr(phase) a;\n"
                      "qreg q[2];\n"
                      "// step 1\ncntr(90*pi/180) q[0];\nid q[1];\n");
    // Zero qubits are accepted: the register is still declared, with size 0.
    QTest::newRow("nothing at all") << circuitOf(0, 0, {}, {}) << QByteArray("qreg q[0];\n");
    // The lambda runs on the spot to give the row a circuit whose count text no integer would
    // print. A blank, a plus sign and hexadecimal 1 together still read as 1.
    QTest::newRow("counts as Run reads them") << [] {
        Circuit circuit = circuitOf(1, 1, {"|1>"}, {{":H"}});
        circuit.qubitCount = " +$1";
        return circuit;
    }() << QByteArray("qreg q[1];\nx q[0];\n// step 1\nh q[0];\n");
}

void TestQasm::translation()
{
    QFETCH(Circuit, circuit);
    QFETCH(QByteArray, expected);

    const QasmTranslation translation = TranslateToQasm(circuit, QStringLiteral("c.orv"));
    // Compared first, so that a circuit refused by mistake fails with its reason and not with an
    // empty text.
    QCOMPARE(translation.refusal, QString());
    QCOMPARE(body(translation.text), expected);
    // The circuit is read, never changed: a second translation is the same.
    QCOMPARE(TranslateToQasm(circuit, QStringLiteral("c.orv")).text, translation.text);
}

void TestQasm::header()
{
    const Circuit circuit = circuitOf(1, 1, {"|0>"}, {{":H"}});
    const QByteArray text = TranslateToQasm(circuit, QStringLiteral("road.orv")).text;
    // The one place where the header is compared word for word. A change to its wording fails here
    // and leaves the translation table alone.
    QCOMPARE(text,
             QByteArray("OPENQASM 2.0;\n"
                        "// road.orv, translated by calvex from the circuit as Run would export "
                        "it.\n"
                        "// Phases are degrees, written d*pi/180; only Ph, CPh and opaque gates "
                        "read them.\n"
                        "// A Cntr controls the CN, CCN, CPh, Ft1 and Ft2 of its step: CN with "
                        "one Cntr\n"
                        "// is cx, CCN with two ccx, CPh with one cu1, the controls first. "
                        "Anything else\n"
                        "// a Cntr joins, a Cntr that joins nothing, Ft1 and Ft2 have no textbook "
                        "reading:\n"
                        "// each is an opaque gate named for its gate in lower case (_cK: K "
                        "controls),\n"
                        "// its step's controls first, its phase its parameter. No measurement "
                        "is added.\n"
                        "include \"qelib1.inc\";\n"
                        "qreg q[1];\n"
                        "// step 1\nh q[0];\n"));

    // A name cannot end the comment line, drive a terminal that shows the
    // file, or make its bytes other than UTF-8.
    const QByteArray odd = TranslateToQasm(circuit,
                                           QStringLiteral("a\nb\r\u001B[31m\u0085caf\u00E9")
                                               + QChar(0xD800) + QStringLiteral(".orv"))
                               .text;
    QCOMPARE(odd.split('\n').at(1),
             QByteArray("// a\\x0Ab\\x0D\\x1B[31m\\x85caf\xC3\xA9\\uD800.orv, translated by calvex "
                        "from the circuit as Run would export it."));
}

void TestQasm::refusesWhatRunRefuses_data()
{
    QTest::addColumn<Circuit>("circuit");
    QTest::addColumn<QString>("refusal");

    // 361 is the first value above the range. It stands in the last step, so the cells before it
    // being good does not save the circuit.
    QTest::newRow("phase out of range") << circuitOf(2, 2, {}, {{":H", ":H"}, {":H", "361:Ph"}})
                                        << "Must Be Number Between -360 and 360!";
    // Both bad phases stand in step 1, x on qubit 0 and -361 on qubit 1, and the range refusal is
    // the one reported. The phase of an H is checked too, although the gate makes no use of it.
    QTest::newRow("phase not an integer, after one out of range")
        << circuitOf(2, 2, {}, {{"x:H", ":H"}, {"-361:H", ":Ph"}})
        << "Must Be Number Between -360 and 360!";
    // Blanks before a number are accepted, as the translation table shows, but not one between its
    // digits.
    QTest::newRow("phase not an integer")
        << circuitOf(1, 2, {}, {{":H", "4 5:Ph"}}) << "'4 5' is not a valid integer value.";
    // The counts are set after the circuit is built, because circuitOf() takes numbers and cannot
    // express this text.
    QTest::newRow("qubits not an integer") << [] {
        Circuit circuit = circuitOf(1, 1, {}, {});
        circuit.qubitCount = "two";
        return circuit;
    }() << "'two' is not a valid integer value.";
    // 17 is one more than the 16 steps allowed.
    QTest::newRow("steps out of range") << [] {
        Circuit circuit = circuitOf(1, 1, {}, {});
        circuit.stepCount = "17";
        return circuit;
    }() << "'17' is not a valid number of steps: it must be 0 to 16.";
}

void TestQasm::refusesWhatRunRefuses()
{
    QFETCH(Circuit, circuit);
    QFETCH(QString, refusal);

    const QasmTranslation translation = TranslateToQasm(circuit, QStringLiteral("c.orv"));
    QCOMPARE(translation.refusal, refusal);
    // A refusal comes with no text and no cells, so nothing half translated can be taken for a
    // result.
    QVERIFY(translation.text.isEmpty());
    QVERIFY(translation.opaqueCells.isEmpty());
}

void TestQasm::namesTheCellsWithoutTextbookReading()
{
    // Each step shows other reasons: in step 1 an Ft gate and a CPh without control, in step 2 one
    // control for two gates, in step 3 a control alone, in step 4 a CN with two controls.
    const Circuit circuit = circuitOf(3, 4, {},
                                      {{":Ft1", ":Cntr", ":I", ":Cntr"},
                                       {":I", ":CN", ":Cntr", ":Cntr"},
                                       {":CPh", ":CN", ":I", ":CN"}});
    const QasmTranslation translation = TranslateToQasm(circuit, QStringLiteral("c.orv"));
    QStringList texts;
    QStringList names;
    for (const QasmOpaqueCell &cell : translation.opaqueCells) {
        texts << QasmOpaqueCellText(cell);
        names << cell.name;
    }
    // The cells come by step and then by qubit, and each text gives the reason its gate is opaque.
    // The controls themselves are not listed, save the one in step 3, which is the opaque gate.
    QCOMPARE(
        texts,
        QStringList({QStringLiteral("step 1, q[0]: Ft1 has no textbook reading"),
                     QStringLiteral("step 1, q[2]: CPh without a Cntr has no textbook reading"),
                     QStringLiteral("step 2, q[1]: CN, one of 2 gates on one line, has no "
                                    "textbook reading"),
                     QStringLiteral("step 2, q[2]: CN, one of 2 gates on one line, has no "
                                    "textbook reading"),
                     QStringLiteral("step 3, q[1]: a Cntr that controls nothing has no "
                                    "textbook reading"),
                     QStringLiteral("step 4, q[2]: CN with 2 Cntr has no textbook reading")}));
    // There is one entry a cell, so cn_c1 appears twice, although a translation declares such a
    // name once.
    QCOMPARE(
        names,
        QStringList({QStringLiteral("ft1"), QStringLiteral("cph"), QStringLiteral("cn_c1"),
                     QStringLiteral("cn_c1"), QStringLiteral("cntr"), QStringLiteral("cn_c2")}));
}

void TestQasm::simulatedAmplitudes_data()
{
    QTest::addColumn<Circuit>("circuit");
    QTest::addColumn<Amplitudes>("expected"); // index bit r is qubit r

    // 1 / sqrt(2), about 0.7071, is the amplitude whose square is one half.
    const double half = 1 / std::sqrt(2.0);
    // H splits qubit 0 and the CN copies its bit to qubit 1, which leaves |00> and |11>, indices 0
    // and 3.
    QTest::newRow("Bell pair") << circuitOf(2, 2, {"|0>", "|0>"}, {{":H", ":Cntr"}, {":I", ":CN"}})
                               << Amplitudes {half, 0, 0, half};
    Amplitudes ghz(8, 0);
    // Indices 0 and 7 are the states with all three qubits 0 and all three 1.
    ghz[0] = ghz[7] = half;
    QTest::newRow("GHZ state") << circuitOf(
        3, 3, {"|0>", "|0>", "|0>"},
        {{":H", ":Cntr", ":Cntr"}, {":I", ":CN", ":I"}, {":I", ":I", ":CN"}})
                               << ghz;
    // Bit 0 of controls sets qubit 0 and bit 1 sets qubit 1, so the four passes cover the truth
    // table. For 3 the target's bit, 4, is added and index 7 is expected; 1 stays 1. The row names
    // write the highest qubit first, so 1 is |001>.
    for (int controls = 0; controls < 4; ++controls) {
        const QByteArray q0 = controls & 1 ? "|1>" : "|0>";
        const QByteArray q1 = controls & 2 ? "|1>" : "|0>";
        // The target flips only when both controls are 1.
        const int index = controls | (controls == 3 ? 4 : 0);
        QTest::addRow("Toffoli on |0%d%d>", (controls >> 1) & 1, controls & 1)
            << circuitOf(3, 1, {q0, q1, "|0>"}, {{":Cntr"}, {":Cntr"}, {":CCN"}})
            << basis(3, index);
    }
    // A phase of 90 degrees multiplies by i, written {0, 1}. Index 3 is the state with both qubits
    // 1, the only one the gate acts on.
    QTest::newRow("controlled phase of 90 on |11>")
        << circuitOf(2, 1, {"|1>", "|1>"}, {{":Cntr"}, {"90:CPh"}}) << basis(2, 3, {0, 1});
    // The textbook circuit, qubit 2 the most significant, then the swap of
    // qubits 0 and 2 (three CN) that puts the bits back in order.
    Amplitudes fourier;
    // For the input 1, amplitude k has the angle 45 * k degrees and the length 1 / sqrt(8), about
    // 0.3536: k = 2 lies at 90 degrees, k = 4 at 180.
    for (int k = 0; k < 8; ++k)
        fourier << polar(360.0 * k / 8, 1 / std::sqrt(8.0));
    // Steps 1 to 3 treat qubit 2 with H and the phases 90 and 45 controlled by qubits 1 and 0,
    // steps 4 and 5 treat qubit 1 the same way, and step 6 is the H of qubit 0. Steps 7 to 9 are
    // the swap, the CN of the middle step pointing the other way.
    QTest::newRow("Fourier transform of |001>")
        << circuitOf(3, 9, {"|1>", "|0>", "|0>"},
                     {{":I", ":I", ":Cntr", ":I", ":Cntr", ":H", ":Cntr", ":CN", ":Cntr"},
                      {":I", ":Cntr", ":I", ":H", "90:CPh", ":I", ":I", ":I", ":I"},
                      {":H", "90:CPh", "45:CPh", ":I", ":I", ":I", ":CN", ":Cntr", ":CN"}})
        << fourier;
    // Ph turns only the |1> part, so the qubit starts there; from |0> the gate would leave nothing
    // to see.
    QTest::newRow("Ph of 180 on |1>") << circuitOf(1, 1, {"|1>"}, {{"180:Ph"}}) << basis(1, 1, -1);
    QTest::newRow("Ph of -45 on |1>")
        << circuitOf(1, 1, {"|1>"}, {{"-45:Ph"}}) << basis(1, 1, polar(-45));
    // Reversed bit order would put the 1 at index 4. The NoP on qubit 2 also shows that such a
    // qubit is simulated as |0>.
    QTest::newRow("qubit order: |1> on qubit 0 alone")
        << circuitOf(3, 1, {"|1>", "|0>", "NoP"}, {}) << basis(3, 1);
    // Index 5 has bits 0 and 2 set: the control stays 1 and the target flips. With the two
    // swapped, the state would stay at index 1.
    QTest::newRow("qubit order: CN from qubit 0 to qubit 2")
        << circuitOf(3, 1, {"|1>", "|0>", "|0>"}, {{":Cntr"}, {":I"}, {":CN"}}) << basis(3, 5);
}

void TestQasm::simulatedAmplitudes()
{
    QFETCH(Circuit, circuit);
    QFETCH(Amplitudes, expected);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("circuit.qasm"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(TranslateToQasm(circuit, QStringLiteral("circuit.orv")).text);
    // The reader is another process, so the text has to leave QFile's buffer before it starts.
    file.close();

    const ReaderRun run = runReader({path});
    // The macro skips or fails by returning from the function it stands in, so it belongs in the
    // test slot itself. It has to come before constFirst(), which needs a result to be there.
    REQUIRE_READER(run);
    const QJsonObject result = run.results.constFirst();
    QCOMPARE(result.value(QLatin1String("problems")).toArray(), QJsonArray());
    // Each entry is a pair, the real part and then the imaginary part.
    const QJsonArray state = result.value(QLatin1String("state")).toArray();
    // The sizes are compared before the loop, which indexes both lists with the same i.
    QCOMPARE(state.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const std::complex<double> amplitude(state[i].toArray()[0].toDouble(),
                                             state[i].toArray()[1].toDouble());
        // The tolerance allows for rounding alone. Amplitudes are compared as they are, not as
        // probabilities, so a wrong phase or sign fails even when each length is right.
        if (std::abs(amplitude - expected[i]) > 1e-9) {
            // A negative imaginary part prints its own minus sign, so a plus is put in only for
            // the others, as in 0.5+0.5i and 0.5-0.5i.
            QFAIL(qPrintable(QStringLiteral("amplitude %1 is %2%3%4i, not %5%6%7i")
                                 .arg(i)
                                 .arg(amplitude.real())
                                 .arg(amplitude.imag() < 0 ? QString() : QStringLiteral("+"))
                                 .arg(amplitude.imag())
                                 .arg(expected[i].real())
                                 .arg(expected[i].imag() < 0 ? QString() : QStringLiteral("+"))
                                 .arg(expected[i].imag())));
        }
    }
}

void TestQasm::everyTestCircuitIsRead()
{
    // Every circuit file of the tests and every fuzz seed that Open takes and
    // Run does not refuse.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // translations and qubits grow together, one entry for each file handed to the reader; index i
    // means the same circuit in both and in the results.
    QStringList translations;
    QList<int> qubits;
    int refused = 0;
    // The iterator lists each of these folders without going into subfolders.
    for (const char *under : {"tests/pictures", "fuzz/corpus/circuitfile", "fuzz/corpus/export"}) {
        QDirIterator files(QStringLiteral(CALVEX_SOURCE_DIR "/") + QLatin1String(under),
                           QDir::Files);
        while (files.hasNext()) {
            const QString source = files.next();
            // Beside the test circuits lie their pictures.
            if (source.contains(QLatin1String("/tests/pictures/"))
                && !source.endsWith(QLatin1String(".orv")))
                continue;
            Circuit circuit = CircuitFromLines(ReadCircuitFileLines(source));
            // Cutting to the dimensions has to read the counts, and throws when they are not
            // acceptable. Such a file never becomes a circuit in the program, so it is passed over
            // without being counted.
            try {
                CutToDimensions(circuit);
            } catch (const CalvexError &) {
                continue; // Open refuses it
            }
            const QasmTranslation translation = TranslateToQasm(circuit, source);
            if (!translation.refusal.isEmpty()) {
                // A refusal has no text to read. It is counted to show, after the loop, that such
                // circuits were met.
                ++refused;
                continue;
            }
            // Numbered by position, 0.qasm first, because files from different folders may share a
            // name.
            const QString path
                = folder.filePath(QString::number(translations.size()) + QStringLiteral(".qasm"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(translation.text);
            translations << path;
            // The dimensions can be read here since the translation was not refused. A circuit of
            // 0 qubits is expected as 1, the least the reader is taken to report.
            qubits << std::max(1, CheckedDimensions(circuit).qubits);
        }
    }
    // Without these two checks an empty or moved folder would let the test pass with nothing read.
    QVERIFY(translations.size() > 10);
    QVERIFY(refused > 0);

    // One process reads all the files, which saves starting node once for each of them.
    const ReaderRun run = runReader(translations);
    REQUIRE_READER(run);
    for (qsizetype i = 0; i < translations.size(); ++i) {
        const QJsonObject result = run.results[i];
        // The reader's whole answer is the failure message, as the numbered file name alone would
        // not tell what it objected to.
        QVERIFY2(result.value(QLatin1String("problems")).toArray().isEmpty(),
                 qPrintable(QString::fromUtf8(QJsonDocument(result).toJson())));
        // A translation that lost or added a qubit could still read without complaint, so the
        // register's size is checked as well.
        QCOMPARE(result.value(QLatin1String("qubits")).toInt(), qubits[i]);
    }
}

// The translation needs no window, so a core application is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestQasm)
#include "tst_qasm.moc"
