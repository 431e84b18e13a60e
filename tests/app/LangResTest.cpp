// The language components on a small form and on the real window.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/FormMain.h"
#include "app/IniText.h"
#include "app/LangFile.h"
#include "app/LangRes.h"
#include "app/Widgets.h"
#include "tests/app/RecordingDialogs.h"

using namespace rastelle::app;

namespace {

// Sets the object name and hands back the same pointer, so a member initializer can create, name
// and keep a control in one expression; the test keys such as Label1_Caption are built from these
// names.
template <class T>
T* Named(T* Object, const char* Name) {
  Object->setObjectName(QLatin1String(Name));
  return Object;
}

// A form with one control of every kind the components know.
struct TSmallForm {
  // Form is declared first because members are initialized in declaration order and every later
  // member uses Form.get() as its parent; deleting Form through the unique_ptr also deletes all
  // these children, so the raw pointers are valid only while the struct lives.
  std::unique_ptr<QWidget> Form = std::make_unique<QWidget>();
  QLabel* Label = Named(new QLabel(QStringLiteral("Alt"), Form.get()), "Label1");
  // LabelEmpty has no text, which lets the auto-create test see whether an empty text is written
  // to the file.
  QLabel* Empty = Named(new QLabel(Form.get()), "LabelEmpty");
  // LabelSkip is the name FormRes puts on the ignore list, so its text must survive any file.
  QLabel* Skip = Named(new QLabel(QStringLiteral("Skip"), Form.get()), "LabelSkip");
  QPushButton* Button = Named(new QPushButton(QStringLiteral("Press"), Form.get()), "Button1");
  QComboBox* Combo = Named(new QComboBox(Form.get()), "Combo1");
  QLineEdit* Edit = Named(new QLineEdit(QStringLiteral("typed"), Form.get()), "Edit1");
  QTabWidget* Tabs = Named(new QTabWidget(Form.get()), "Tabs1");
  // A plain QObject, not a widget, whose texts live in the dynamic properties Title (a string) and
  // CustomButtons (a string list).
  QObject* Dialog = Named(new QObject(Form.get()), "Dialog1");
  QTreeWidget* List = Named(new QTreeWidget(Form.get()), "ListView1");
  QTreeWidget* Tree = Named(new QTreeWidget(Form.get()), "TreeView1");
  QTableWidget* Grid = Named(new QTableWidget(1, 2, Form.get()), "Grid1");
  // The timer carries a Caption property, yet the tests expect it to stay "timer" even when the
  // file holds Timer1_Caption.
  QTimer* Timer = Named(new QTimer(Form.get()), "Timer1");

  TSmallForm() {
    Form->setObjectName(QStringLiteral("FormTest"));
    Form->setWindowTitle(QStringLiteral("Form"));
    // Three items only, so the key Combo1_Items[5] has no item to land on and the count must stay
    // 3.
    Combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    Tabs->addTab(new QWidget, QStringLiteral("First"));
    Tabs->addTab(new QWidget, QStringLiteral("Second"));
    Dialog->setProperty("Title", QStringLiteral("Wählen"));
    Dialog->setProperty("CustomButtons", QStringList{QStringLiteral("OK"), QStringLiteral("Abbrechen")});
    List->setRootIsDecorated(false);
    List->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Größe")});
    // One list row with two columns; its texts stay untouched until IncludeListViewItems is
    // switched on.
    new QTreeWidgetItem(List, QStringList{QStringLiteral("datei"), QStringLiteral("1 KB")});
    // A root with one child; the tests address them as TreeView1_ItemText[0] for the root and [1]
    // for the child.
    auto* root = new QTreeWidgetItem(Tree, QStringList{QStringLiteral("Wurzel")});
    new QTreeWidgetItem(root, QStringList{QStringLiteral("Kind")});
    // Only column 0 of the grid gets a header item, the one Grid1_ColumnsCaption[0] is expected to
    // reach.
    Grid->setHorizontalHeaderItem(0, new QTableWidgetItem(QStringLiteral("Spalte")));
    Timer->setProperty("Caption", QStringLiteral("timer"));
  }
};

}  // namespace

// Each test slot gets a fresh temporary folder from init(), which serves as the application folder
// where the language files are written and read.
class LangResTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> FDir;

  // Valid only after init() has created FDir.
  QString File(const QString& Name) const { return FDir->filePath(Name); }
  // Writes a single section as "[Section]", the lines, and a final newline, UTF-8 encoded,
  // replacing any earlier file; a failing QVERIFY here returns from this helper and records the
  // failure.
  void WriteIni(const QString& Name, const QString& Section, const QStringList& Lines) {
    QFile file(File(Name));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write((u'[' + Section + QStringLiteral("]\n") + Lines.join(u'\n') + u'\n').toUtf8());
  }
  QString Value(const QString& Name, const QString& Section, const QString& Key) const {
    // "(missing)" marks an absent key, so the tests can tell it apart from a key whose value is
    // empty.
    return ReadLangValue(File(Name), Section, Key).value_or(QStringLiteral("(missing)"));
  }

  // A form component as the window configures it, not yet active.
  TsmlFormLangRes* FormRes(QWidget* Form, const QString& FileName) {
    // The component is parented to the form, so the form deletes it and callers may drop the
    // returned pointer; auto-create is off so no test writes a file unless it asks to.
    auto* res = new TsmlFormLangRes(Form);
    res->SetApplicationDir(FDir->path());
    res->SetAutoCreateMode(false);
    // Hint is expected to map to the tool tip and TextHint to a line edit's placeholder text, as
    // translatesEveryKindOfText checks.
    res->SetStringProperties({QStringLiteral("Caption"), QStringLiteral("Text"), QStringLiteral("Hint"),
                              QStringLiteral("Title"), QStringLiteral("TextHint")});
    res->SetStringsProperties({QStringLiteral("Tabs"), QStringLiteral("Items"), QStringLiteral("CustomButtons")});
    res->SetIgnoreControls({QStringLiteral("LabelSkip")});
    res->SetLangFileName(FileName);
    return res;
  }

 private slots:
  // Qt Test calls init() before every test function; replacing the unique_ptr removes the previous
  // folder and creates a new empty one.
  void init() { FDir = std::make_unique<QTemporaryDir>(); }

  // A top-level widget and a TDataModule are accepted, while a child widget, a plain QObject and
  // null are rejected with ELangResError.
  void ownerMustBeFormOrDataModule() {
    QWidget form;
    TDataModule module;
    QWidget* child = new QWidget(&form);
    QObject plain;
    // Yields an empty string when construction succeeds, otherwise the exception message.
    const auto accepts = [](QObject* Owner) {
      try {
        TsmlMsgLangRes res(Owner);
        return QString();
      } catch (const ELangResError& E) {
        return QString::fromUtf8(E.what());
      }
    };
    QCOMPARE(accepts(&form), QString());
    QCOMPARE(accepts(&module), QString());
    QCOMPARE(accepts(child), QStringLiteral("Owner must be a Form or a DataModule!"));
    QCOMPARE(accepts(&plain), QStringLiteral("Owner must be a Form or a DataModule!"));
    QCOMPARE(accepts(nullptr), QStringLiteral("Owner must be a Form or a DataModule!"));
  }

  void defaultsAndFileName() {
    QWidget form;
    TsmlFormLangRes res(&form);
    // Expected defaults of a fresh component: inactive, auto-create on, only Caption as string
    // property, and Tabs and Items as list properties.
    QCOMPARE(res.LangFileName(), QStringLiteral("DefLang.ini"));
    QVERIFY(!res.Active());
    QVERIFY(res.AutoCreateMode());
    QVERIFY(!res.IgnoreEmptyString());
    QCOMPARE(res.StringProperties(), QStringList{QStringLiteral("Caption")});
    QCOMPARE(res.StringsProperties(), (QStringList{QStringLiteral("Tabs"), QStringLiteral("Items")}));
    QVERIFY(res.IgnoreControls().isEmpty());
    QVERIFY(!res.IgnoreFormCaption() && !res.IncludeListViewItems() && !res.IncludeTreeViewItems());
    // The name is taken as given, in the application folder, whether the file is there or not.
    res.SetApplicationDir(FDir->path());
    // The file does not exist; FileName is still expected to be the name joined to the application
    // folder.
    res.SetLangFileName(QStringLiteral("xx.ini"));
    QCOMPARE(res.FileName(), File(QStringLiteral("xx.ini")));
    QCOMPARE(res.LangFileName(), QStringLiteral("xx.ini"));
  }

  void translatesEveryKindOfText() {
    // Keys cover the unwrapping of <Hallo>, a combo index beyond the last item, list entries that
    // have no key, an ignored control, a non-widget Caption, list items while they are switched
    // off, and grid and list headers.
    WriteIni(QStringLiteral("xx.ini"), QStringLiteral("FormTest"),
             {QStringLiteral("FormTest_Caption=Titel"), QStringLiteral("FormTest_Hint=Formhinweis"),
              QStringLiteral("Label1_Caption=<Hallo>"), QStringLiteral("Button1_Caption=Drücken"),
              QStringLiteral("Button1_Hint=Knopfhinweis"), QStringLiteral("Combo1_Items[0]=eins"),
              QStringLiteral("Combo1_Items[2]=drei"), QStringLiteral("Combo1_Items[5]=sechs"),
              QStringLiteral("Edit1_Text=getippt"), QStringLiteral("Edit1_TextHint=hier tippen"),
              QStringLiteral("Tabs1_Tabs[1]=Zweite"), QStringLiteral("Dialog1_Title=Auswahl"),
              QStringLiteral("Dialog1_CustomButtons[1]=Cancel"), QStringLiteral("LabelSkip_Caption=übersetzt"),
              QStringLiteral("Timer1_Caption=übersetzt"), QStringLiteral("ListView1_ColumnCaption[1]=Size"),
              QStringLiteral("ListView1_ItemCaption[0]=file"), QStringLiteral("TreeView1_ItemText[1]=child"),
              QStringLiteral("Grid1_ColumnsCaption[0]=Column")});
    TSmallForm f;
    // SetActive(true) is expected to read the file and apply it at once.
    FormRes(f.Form.get(), QStringLiteral("xx.ini"))->SetActive(true);
    // Each getter captures f by reference, so it reads the control after translation; Combo shows
    // "einsbdrei" because Items[1] has no key and keeps "b", and tab 0 keeps "First" for the same
    // reason.
    const std::vector<std::pair<std::function<QString()>, QString>> expected = {
        {[&] { return f.Form->windowTitle(); }, QStringLiteral("Titel")},
        {[&] { return f.Form->toolTip(); }, QStringLiteral("Formhinweis")},
        {[&] { return f.Label->text(); }, QStringLiteral("Hallo")},
        {[&] { return f.Button->text(); }, QStringLiteral("Drücken")},
        {[&] { return f.Button->toolTip(); }, QStringLiteral("Knopfhinweis")},
        {[&] { return f.Combo->itemText(0) + f.Combo->itemText(1) + f.Combo->itemText(2); }, QStringLiteral("einsbdrei")},
        {[&] { return QString::number(f.Combo->count()); }, QStringLiteral("3")},
        {[&] { return f.Edit->text(); }, QStringLiteral("getippt")},
        {[&] { return f.Edit->placeholderText(); }, QStringLiteral("hier tippen")},
        {[&] { return f.Tabs->tabText(0) + u'|' + f.Tabs->tabText(1); }, QStringLiteral("First|Zweite")},
        {[&] { return f.Dialog->property("Title").toString(); }, QStringLiteral("Auswahl")},
        {[&] { return f.Dialog->property("CustomButtons").toStringList().join(u'|'); }, QStringLiteral("OK|Cancel")},
        {[&] { return f.Skip->text(); }, QStringLiteral("Skip")},
        {[&] { return f.Timer->property("Caption").toString(); }, QStringLiteral("timer")},
        {[&] { return f.List->headerItem()->text(0) + u'|' + f.List->headerItem()->text(1); }, QStringLiteral("Name|Size")},
        {[&] { return f.List->topLevelItem(0)->text(0); }, QStringLiteral("datei")},  // items are off
        {[&] { return f.Tree->topLevelItem(0)->child(0)->text(0); }, QStringLiteral("Kind")},  // nodes are off
        {[&] { return f.Grid->horizontalHeaderItem(0)->text(); }, QStringLiteral("Column")},
    };
    // The failure message gives the entry index and the actual text, so a failing entry can be
    // found in the table.
    for (std::size_t i = 0; i < expected.size(); ++i)
      QVERIFY2(expected[i].first() == expected[i].second,
               qPrintable(QString::number(i) + QStringLiteral(": ") + expected[i].first()));
  }

  void listAndTreeItemsFollowTheirSwitches() {
    // ListView1_SubItem[0]Caption[0] is expected to reach column 1 of row 0, that is the first
    // sub-item of the first item.
    WriteIni(QStringLiteral("xx.ini"), QStringLiteral("FormTest"),
             {QStringLiteral("ListView1_ItemCaption[0]=file"), QStringLiteral("ListView1_SubItem[0]Caption[0]=1 kB"),
              QStringLiteral("TreeView1_ItemText[0]=root"), QStringLiteral("TreeView1_ItemText[1]=child")});
    TSmallForm f;
    TsmlFormLangRes* res = FormRes(f.Form.get(), QStringLiteral("xx.ini"));
    res->SetActive(true);
    // With the switch off, the item text keeps its original value although the file has a key for
    // it.
    QCOMPARE(f.List->topLevelItem(0)->text(0), QStringLiteral("datei"));
    // Changing the switch on an active component is expected to apply the file again without
    // another SetActive call.
    res->SetIncludeListViewItems(true);  // translates again at once
    QCOMPARE(f.List->topLevelItem(0)->text(0), QStringLiteral("file"));
    QCOMPARE(f.List->topLevelItem(0)->text(1), QStringLiteral("1 kB"));
    res->SetIncludeTreeViewItems(true);
    QCOMPARE(f.Tree->topLevelItem(0)->text(0), QStringLiteral("root"));
    QCOMPARE(f.Tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("child"));
  }

  // Angle brackets wrap a value so its inner spaces survive; a lone "<" or a "<" without its
  // closing ">" stays literal, "<>" yields an empty text, bare values are trimmed, an empty or
  // missing value keeps the label's "Alt", and keys match regardless of case.
  void valueRules_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("text");
    QTest::newRow("wrapped") << "Label1_Caption=<Hallo>" << "Hallo";
    QTest::newRow("open only") << "Label1_Caption=<" << "<";
    QTest::newRow("unclosed") << "Label1_Caption=<a" << "<a";
    QTest::newRow("empty pair") << "Label1_Caption=<>" << "";
    QTest::newRow("spaces kept inside") << "Label1_Caption=< von >" << " von ";
    QTest::newRow("spaces trimmed outside") << "Label1_Caption=  neu  " << "neu";
    QTest::newRow("empty keeps") << "Label1_Caption=" << "Alt";
    QTest::newRow("missing keeps") << "Other_Caption=x" << "Alt";
    QTest::newRow("key case") << "label1_caption=klein" << "klein";
  }
  void valueRules() {
    QFETCH(QString, line);
    QFETCH(QString, text);
    WriteIni(QStringLiteral("xx.ini"), QStringLiteral("FormTest"), {line});
    TSmallForm f;
    FormRes(f.Form.get(), QStringLiteral("xx.ini"))->SetActive(true);
    QCOMPARE(f.Label->text(), text);
  }

  void ignoredControlsAndFormCaptionKeepTheirTexts() {
    // Each file gives LabelSkip its own file name, so the final comparison shows which file was
    // applied last.
    for (const char* name : {"de.ini", "en.ini"})
      WriteIni(QLatin1String(name), QStringLiteral("FormTest"),
               {QStringLiteral("LabelSkip_Caption=") + QLatin1String(name), QStringLiteral("FormTest_Caption=T")});
    TSmallForm f;
    TsmlFormLangRes* res = FormRes(f.Form.get(), QStringLiteral("de.ini"));
    res->SetIgnoreFormCaption(true);
    res->SetActive(true);
    // Switching the file while active is expected to translate again, yet the ignore list and
    // IgnoreFormCaption still hold.
    res->SetLangFileName(QStringLiteral("en.ini"));
    QCOMPARE(f.Skip->text(), QStringLiteral("Skip"));
    QCOMPARE(f.Form->windowTitle(), QStringLiteral("Form"));
    // Clearing the ignore list applies the current file, en.ini, at once, so LabelSkip only now
    // receives a value.
    res->SetIgnoreControls({});
    QCOMPARE(f.Skip->text(), QStringLiteral("en.ini"));
  }

  void missingFileChangesNothing() {
    TSmallForm f;
    // With auto-create off, a missing file leaves every text as it was and no file is created.
    FormRes(f.Form.get(), QStringLiteral("none.ini"))->SetActive(true);
    QCOMPARE(f.Label->text(), QStringLiteral("Alt"));
    QVERIFY(!QFile::exists(File(QStringLiteral("none.ini"))));
  }

  void autoCreateWritesMissingKeys_data() {
    QTest::addColumn<bool>("ignoreEmpty");
    QTest::addColumn<QString>("emptyValue");
    // When empty texts are ignored, LabelEmpty gets no key at all; otherwise it is written as the
    // empty pair "<>".
    QTest::newRow("empty texts ignored") << true << "(missing)";
    QTest::newRow("empty texts written") << false << "<>";
  }
  void autoCreateWritesMissingKeys() {
    QFETCH(bool, ignoreEmpty);
    QFETCH(QString, emptyValue);
    const QString file = QStringLiteral("auto.ini");
    const QString section = QStringLiteral("FormTest");
    // The comment line and the existing key must survive the rewrite at their places.
    WriteIni(file, section, {QStringLiteral("; kept"), QStringLiteral("Label1_Caption=Da")});
    TSmallForm f;
    TsmlFormLangRes* res = FormRes(f.Form.get(), file);
    res->SetIgnoreEmptyString(ignoreEmpty);
    res->SetAutoCreateMode(true);
    res->SetActive(true);
    // An existing key wins over the control's text and is not overwritten.
    QCOMPARE(f.Label->text(), QStringLiteral("Da"));
    QCOMPARE(Value(file, section, QStringLiteral("Label1_Caption")), QStringLiteral("Da"));
    // Missing keys are written with the control's current text wrapped in angle brackets, list
    // entries by index, e.g. Combo item 1 as "<b>".
    QCOMPARE(Value(file, section, QStringLiteral("Button1_Caption")), QStringLiteral("<Press>"));
    QCOMPARE(Value(file, section, QStringLiteral("Combo1_Items[1]")), QStringLiteral("<b>"));
    QCOMPARE(Value(file, section, QStringLiteral("Dialog1_CustomButtons[1]")), QStringLiteral("<Abbrechen>"));
    QCOMPARE(Value(file, section, QStringLiteral("LabelEmpty_Caption")), emptyValue);
    // Ignored controls get no key even in auto-create mode.
    QCOMPARE(Value(file, section, QStringLiteral("LabelSkip_Caption")), QStringLiteral("(missing)"));
    QFile text(File(file));
    QVERIFY(text.open(QIODevice::ReadOnly));
    // The original three lines are still the start of the file, so new keys were added after them.
    QVERIFY(text.readAll().startsWith("[FormTest]\n; kept\nLabel1_Caption=Da\n"));
  }

  void iniTextReadsAndWritesInPlace() {
    struct TCase {
      const char* Name;
      std::string Before;
      const char* Section;
      const char* Key;
      std::string After;
    };
    // Section and key match regardless of case, and a replaced key takes the spelling passed to
    // Write; existing CRLF or LF endings are kept, while an empty text gets CRLF.
    const std::vector<TCase> cases = {
        {"replaced where it stands", "[A]\r\nk=1\r\n; c\r\nj=2\r\n", "a", "K", "[A]\r\nK=v\r\n; c\r\nj=2\r\n"},
        {"added after the last line of its section", "[A]\nk=1\n\n[B]\n", "A", "n", "[A]\nk=1\nn=v\n\n[B]\n"},
        {"section added at the end", "[A]\nk=1", "B", "n", "[A]\nk=1\n\n[B]\nn=v\n"},
        {"new file", "", "A", "n", "[A]\r\nn=v\r\n"},
        {"first section and key win", "[A]\nk=1\nk=2\n[A]\nk=3\n", "A", "k", "[A]\nk=v\nk=2\n[A]\nk=3\n"},
        {"byte order mark kept", "\xEF\xBB\xBF[A]\nk=1\n", "A", "k", "\xEF\xBB\xBF[A]\nk=v\n"},
        {"comment is no key", "[A]\n;k=1\n", "A", "k", "[A]\n;k=1\nk=v\n"},
    };
    // Each case is also read back, so Write and Read have to agree on which line they address.
    for (const TCase& c : cases) {
      TIniText ini = TIniText::Parse(c.Before);
      ini.Write(c.Section, c.Key, "v");
      QVERIFY2(ini.Text() == c.After, c.Name);
      QVERIFY2(ini.Read(c.Section, c.Key) == std::optional<std::string>("v"), c.Name);
    }
    // Spaces around key and value are trimmed while inner spaces stay, and a CR before the newline
    // is dropped.
    const TIniText ini = TIniText::Parse("[A]\n  k  =  two words  \r\nempty=\n[B]\nx=1\n");
    QCOMPARE(ini.Read("A", "k").value_or("-"), std::string("two words"));
    // An empty value is present as an empty string, unlike a key that is absent.
    QCOMPARE(ini.Read("A", "empty").value_or("-"), std::string());
    // A key from section B is not visible through section A, and an unknown section yields
    // nothing.
    QCOMPARE(ini.Read("A", "x").value_or("-"), std::string("-"));
    QCOMPARE(ini.Read("C", "x").value_or("-"), std::string("-"));
  }

  void oversizedFileIsNeitherReadNorReplaced() {
    const QString name = File(QStringLiteral("big.ini"));
    QByteArray bytes = "[FormTest]\nLabel1_Caption=x\n";
    // 4 * 1024 * 1024 = 4194304 bytes of comment characters, so the file is the header plus 4 MiB.
    bytes.append(4 * 1024 * 1024, ';');
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // The test expects reading to return nothing and writing to fail for a file of this size.
    QVERIFY(!ReadLangValue(name, QStringLiteral("FormTest"), QStringLiteral("Label1_Caption")));
    QVERIFY(!WriteLangValue(name, QStringLiteral("FormTest"), QStringLiteral("k"), QStringLiteral("v")));
    // The unchanged size shows the failed write left the file as it was.
    QCOMPARE(QFileInfo(name).size(), bytes.size());
  }

  void messagesByNameAndIndex() {
    TDataModule module;
    module.setObjectName(QStringLiteral("DM"));
    // "<Eins >" keeps its trailing space; Str7 is empty in the file, so the list's own empty text
    // remains.
    WriteIni(QStringLiteral("a.ini"), QStringLiteral("DM"),
             {QStringLiteral("Str1=<Eins >"), QStringLiteral("Str5=Fünf"), QStringLiteral("Str7=")});
    WriteIni(QStringLiteral("b.ini"), QStringLiteral("DM"), {QStringLiteral("Str6=Six")});
    TsmlMsgLangRes res(&module);
    res.SetApplicationDir(FDir->path());
    res.SetAutoCreateMode(false);
    res.SetLangFileName(QStringLiteral("a.ini"));
    TsmlMsgList lines;
    // Builds 91 lines "Str0=" through "Str90=", so the valid indexes are 0 to 90.
    for (int i = 0; i <= 90; ++i) lines << QStringLiteral("Str") + QString::number(i) + u'=';
    res.SetMsgList(lines);
    res.SetActive(true);
    QCOMPARE(res.GetResString(1), QStringLiteral("Eins "));
    QCOMPARE(res.GetResString(5), QStringLiteral("Fünf"));
    // Lookup by name ignores case: "str5" finds Str5.
    QCOMPARE(res.GetResString(QStringLiteral("str5")), QStringLiteral("Fünf"));
    // Index 90 exists but is empty, while 91 and -1 are out of range; all three yield an empty
    // string, as does an unknown name.
    QCOMPARE(res.GetResString(7), QString());
    QCOMPARE(res.GetResString(90), QString());
    QCOMPARE(res.GetResString(91), QString());
    QCOMPARE(res.GetResString(-1), QString());
    QCOMPARE(res.GetResString(QStringLiteral("Nope")), QString());
    // A file without Str5 keeps the text the previous file gave.
    res.SetLangFileName(QStringLiteral("b.ini"));
    // Str5 is absent from b.ini, so the text taken from a.ini is kept.
    QCOMPARE(res.GetResString(5), QStringLiteral("Fünf"));
    QCOMPARE(res.GetResString(6), QStringLiteral("Six"));
    // A list set from outside is translated at once.
    res.SetMsgList({QStringLiteral("Plain"), QStringLiteral("A=b=c"), QStringLiteral("Str6=x")});
    // A line without "=" is returned whole; otherwise the text after the first "=" is used, so
    // "A=b=c" gives "b=c", and Str6 takes "Six" from the current file.
    QCOMPARE(res.GetResString(0), QStringLiteral("Plain"));
    QCOMPARE(res.GetResString(1), QStringLiteral("b=c"));
    QCOMPARE(res.GetResString(2), QStringLiteral("Six"));
  }

  // The shipped files name every text of the window, and switching the running window to
  // English leaves no German text behind.
  void windowSpeaksBothLanguages() {
    // The shipped files are copied into the temporary folder, so the writes later in this test
    // never touch the originals.
    const QString appDir = File(QStringLiteral("app"));
    QDir().mkpath(appDir);
    for (const char* f : {"de.ini", "en.ini"})
      QVERIFY(QFile::copy(QStringLiteral(RASTELLE_LANG_DIR "/") + QLatin1String(f),
                          QDir(appDir).filePath(QLatin1String(f))));
    rastelle::testing::TRecordingDialogs dialogs;
    TFormMainEnv env;
    env.AppDir = appDir;
    env.AppDataRoot = File(QStringLiteral("data"));
    env.SettingsFile = File(QStringLiteral("settings.ini"));
    // The start language is the one snapshotted below as german.
    env.SystemIsGerman = true;
    env.FileVersion = {1, 2, 0, 5};
    env.Dialogs = &dialogs;
    // Dialogs are recorded rather than shown, so the test runs without user input.
    TFormMain form(env);
    QVERIFY(form.FormCreate());
    const QHash<QString, QString> german = WindowTexts(form);
    form.SetLanguage(QStringLiteral("en"));
    const QHash<QString, QString> english = WindowTexts(form);
    // An equal count means switching the language neither adds nor drops a non-empty text.
    QCOMPARE(english.size(), german.size());
    // Format names, OK and the version caption read the same in both languages and are skipped.
    const QSet<QString> names{QStringLiteral("BMP"),      QStringLiteral("EPS"),       QStringLiteral("GIF"),
                              QStringLiteral("JPG"),      QStringLiteral("PNG"),       QStringLiteral("TIFF"),
                              QStringLiteral("PDF_LZW"),  QStringLiteral("PDF_JPEG"),  QStringLiteral("PDF_RLE"),
                              QStringLiteral("PDF_G4FAX"), QStringLiteral("OK"),       QStringLiteral("Version 1.205")};
    const QRegularExpression letter(QStringLiteral("\\p{L}"));
    // Paper sizes such as "DIN A4" or "US Letter (...)" are also the same in both languages.
    const QRegularExpression paper(QStringLiteral("^(DIN [AB]\\d|US \\w+ \\(.*\\))$"));
    for (auto it = german.begin(); it != german.end(); ++it) {
      // Texts with no letter at all, such as plain numbers, cannot differ between the languages.
      if (!it.value().contains(letter) || names.contains(it.value()) || paper.match(it.value()).hasMatch()) continue;
      if (it.key().startsWith(QLatin1String("FlatEditConvertFolder"))) continue;  // a path
      QVERIFY2(english.value(it.key()) != it.value(), qPrintable(it.key() + QStringLiteral(": ") + it.value()));
    }

    // Every text of the window is named in both files: auto-create mode into an empty
    // file writes one key per non-empty text.
    auto* res = form.findChild<TsmlFormLangRes*>(QStringLiteral("smlFormLangResMain"));
    // The window's form component must exist under this object name.
    QVERIFY(res);
    // Pointing the component at a file that does not exist and turning auto-create on is expected
    // to write a key for every non-empty text right away.
    res->SetLangFileName(QStringLiteral("dump.ini"));
    res->SetAutoCreateMode(true);
    const QString dump = QDir(appDir).filePath(QStringLiteral("dump.ini"));
    QFile dumped(dump);
    QVERIFY(dumped.open(QIODevice::ReadOnly));
    int keys = 0;
    // Section headers, comments and blank lines have no "=" after the first character and are
    // skipped; every other key must have a non-empty value in the FormMain section of both shipped
    // files.
    for (const QByteArray& line : dumped.readAll().split('\n')) {
      const QString text = QString::fromUtf8(line).trimmed();
      const qsizetype eq = text.indexOf(u'=');
      if (eq <= 0) continue;
      const QString key = text.left(eq);
      // LabelLanguage_Caption and values without any letter are not required in the shipped files.
      if (key == QLatin1String("LabelLanguage_Caption") || !text.mid(eq + 1).contains(letter)) continue;
      ++keys;
      for (const char* f : {"de.ini", "en.ini"})
        QVERIFY2(!ReadLangValue(QDir(appDir).filePath(QLatin1String(f)), QStringLiteral("FormMain"), key)
                      .value_or(QString())
                      .isEmpty(),
                 qPrintable(QLatin1String(f) + QStringLiteral(" lacks ") + key));
    }
    // More than 40 checked keys guards against a near-empty dump, which would let the loop pass
    // without checking anything.
    QVERIFY(keys > 40);
  }

 private:
  // Every text the language files reach, by object and property.
  static QHash<QString, QString> WindowTexts(const QWidget& Form) {
    // Keys are object name, "_", property and an index for lists, e.g. Items0; they only need to
    // match between the two snapshots, not the file's key format.
    QHash<QString, QString> texts;
    for (const QObject* o : Form.findChildren<QObject*>()) {
      const QString name = o->objectName();
      // Objects without a name and Qt's internal "qt_" children have no keys in the language files
      // and are skipped.
      if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) continue;
      const auto add = [&](const QString& Property, const QString& Text) {
        if (!Text.isEmpty()) texts.insert(name + u'_' + Property, Text);
      };
      // A button or label is also a QWidget, so one object can add both a Hint and a Caption
      // entry.
      if (const auto* w = qobject_cast<const QWidget*>(o)) add(QStringLiteral("Hint"), w->toolTip());
      if (const auto* l = qobject_cast<const QLabel*>(o)) add(QStringLiteral("Caption"), l->text());
      if (const auto* b = qobject_cast<const QAbstractButton*>(o)) add(QStringLiteral("Caption"), b->text());
      if (const auto* t = qobject_cast<const TMetroTile*>(o)) add(QStringLiteral("Caption"), t->text());
      if (const auto* e = qobject_cast<const QLineEdit*>(o)) add(QStringLiteral("Text"), e->text());
      if (const auto* c = qobject_cast<const QComboBox*>(o))
        for (int i = 0; i < c->count(); ++i) add(QStringLiteral("Items") + QString::number(i), c->itemText(i));
      // Dynamic properties holding a string or a string list are collected, as the components
      // treat them; other types are skipped.
      for (const QByteArray& p : o->dynamicPropertyNames()) {
        const QVariant v = o->property(p.constData());
        if (v.typeId() != QMetaType::QString && v.typeId() != QMetaType::QStringList) continue;
        const QStringList list = v.typeId() == QMetaType::QStringList ? v.toStringList() : QStringList{v.toString()};
        for (int i = 0; i < list.size(); ++i) add(QString::fromLatin1(p) + QString::number(i), list[i]);
      }
    }
    return texts;
  }
};

// Creates the application object and runs every private slot, calling init() before each one.
QTEST_MAIN(LangResTest)
#include "LangResTest.moc"
