/*
 * Translates the texts of a form's widgets, or of a message list, from a language file.
 * TsmlLangRes holds the file name and the switches and sends every lookup through ReadText.
 * ReadText reads one key of the owner's section and, in auto-create mode, writes the current text
 * back as a wrapped default. Each lookup loads and parses the file again, and each key it creates
 * rewrites the file. Every setter calls UpdateLangRes, so changing anything on an active component
 * translates again at once. TsmlFormLangRes walks the form and its descendants, and TsmlMsgLangRes
 * rewrites each "name=value" line of its list.
 */
#include "app/LangRes.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QListWidget>
#include <QMetaProperty>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "app/LangFile.h"

namespace rastelle::app {

namespace {

// Classic property names carried by Qt properties of another name, by the Qt class that
// first has them. The form's own "Caption" is its window title (handled apart).
struct TPropertyAlias {
  // Matched against each class name in the object's meta-object chain.
  const char* ClassName;
  const char* Classic;
  const char* Qt;
};
// QtPropertyName walks from the object's own class upward and scans the whole table for each
// class, so the most derived listed class wins. For "Hint" on a QLabel, no entry matches QLabel or
// QFrame, and the QWidget entry gives "toolTip".
constexpr TPropertyAlias kAliases[] = {
    {"QLabel", "Caption", "text"},
    {"QAbstractButton", "Caption", "text"},
    {"QGroupBox", "Caption", "title"},
    {"rastelle::app::TMetroTile", "Caption", "text"},
    {"QLineEdit", "Text", "text"},
    {"QLineEdit", "TextHint", "placeholderText"},
    {"QComboBox", "TextHint", "placeholderText"},
    {"QWidget", "Hint", "toolTip"},
};

QByteArray QtPropertyName(const QObject* Object, const QString& Classic, bool IsForm) {
  const QByteArray classic = Classic.toLatin1();
  // Only the form's own Caption becomes windowTitle.
  if (IsForm && classic == "Caption") return QByteArrayLiteral("windowTitle");
  for (const QMetaObject* meta = Object->metaObject(); meta; meta = meta->superClass())
    for (const TPropertyAlias& alias : kAliases)
      if (classic == alias.Classic && qstrcmp(meta->className(), alias.ClassName) == 0) return alias.Qt;
  // An unmapped name is used as it stands. An object with a property literally named "Title" is
  // reached this way, and "Caption" on a class without an alias is then dropped by HasProperty
  // unless the object has such a property.
  return classic;
}

// True when Object has a writable property Name (static or dynamic) holding Type.
bool HasProperty(const QObject* Object, const QByteArray& Name, int Type) {
  const QMetaObject* meta = Object->metaObject();
  const int index = meta->indexOfProperty(Name.constData());
  if (index >= 0) {
    const QMetaProperty property = meta->property(index);
    // A QString property "text" qualifies. A read-only property, or one of another type under the
    // same name, does not.
    return property.isWritable() && property.metaType().id() == Type;
  }
  // Dynamic properties can always be set, so only their name and the type of the stored value
  // count.
  return Object->dynamicPropertyNames().contains(Name) && Object->property(Name.constData()).typeId() == Type;
}

// Item access to a string-list property: the list keeps its length, items are replaced.
struct TStringsAccess {
  // All three lambdas capture the raw object pointer. Set expects 0 <= I < Count().
  std::function<int()> Count;
  std::function<QString(int)> Get;
  std::function<void(int, const QString&)> Set;
};

// "Items" and "Tabs" on the listed widget classes use the widget's own item calls. Any other name
// or class falls back to a QStringList property of exactly that name.
std::optional<TStringsAccess> StringsOf(QObject* Object, const QString& Classic) {
  if (Classic == QLatin1String("Items")) {
    if (auto* box = qobject_cast<QComboBox*>(Object))
      return TStringsAccess{[box] { return box->count(); }, [box](int I) { return box->itemText(I); },
                            [box](int I, const QString& T) { box->setItemText(I, T); }};
    if (auto* list = qobject_cast<QListWidget*>(Object))
      return TStringsAccess{[list] { return list->count(); }, [list](int I) { return list->item(I)->text(); },
                            [list](int I, const QString& T) { list->item(I)->setText(T); }};
  }
  if (Classic == QLatin1String("Tabs")) {
    if (auto* tabs = qobject_cast<QTabWidget*>(Object))
      return TStringsAccess{[tabs] { return tabs->count(); }, [tabs](int I) { return tabs->tabText(I); },
                            [tabs](int I, const QString& T) { tabs->setTabText(I, T); }};
    if (auto* bar = qobject_cast<QTabBar*>(Object))
      return TStringsAccess{[bar] { return bar->count(); }, [bar](int I) { return bar->tabText(I); },
                            [bar](int I, const QString& T) { bar->setTabText(I, T); }};
  }
  const QByteArray name = Classic.toLatin1();
  if (!HasProperty(Object, name, QMetaType::QStringList)) return std::nullopt;
  return TStringsAccess{[Object, name] { return static_cast<int>(Object->property(name).toStringList().size()); },
                        [Object, name](int I) { return Object->property(name).toStringList().at(I); },
                        [Object, name](int I, const QString& T) {
                          // The whole list is read, one item is replaced, and the list is written
                          // back. n items therefore take n round trips through the property, and
                          // the length stays the same.
                          QStringList items = Object->property(name).toStringList();
                          items[I] = T;
                          Object->setProperty(name.constData(), items);
                        }};
}

// Indexed("Main_Tabs", 2) gives "Main_Tabs[2]".
QString Indexed(const QString& Key, int I) { return Key + u'[' + QString::number(I) + u']'; }

// Tree nodes in the order of their absolute index: depth first, parents before children.
void CollectNodes(QTreeWidgetItem* Item, QList<QTreeWidgetItem*>& Nodes) {
  // Pre-order: a parent is added before its children, so index 0 is the first top-level item and
  // index 1 its first child.
  Nodes << Item;
  for (int i = 0; i < Item->childCount(); ++i) CollectNodes(Item->child(i), Nodes);
}

// A flat tree widget (no decorated root) plays the list view with columns; one with
// decorated roots is a tree view.
bool IsListView(const QObject* Object) {
  const auto* tree = qobject_cast<const QTreeWidget*>(Object);
  return tree && !tree->rootIsDecorated();
}
bool IsTreeView(const QObject* Object) {
  const auto* tree = qobject_cast<const QTreeWidget*>(Object);
  return tree && tree->rootIsDecorated();
}

}  // namespace

// ---- TsmlLangRes ----

TsmlLangRes::TsmlLangRes(QObject* Owner) : QObject(Owner) {
  // Only a top-level widget counts as a form. A child widget, or any other object, throws.
  auto* form = qobject_cast<QWidget*>(Owner);
  if (form && form->isWindow())
    m_Form = form;
  else if (auto* module = qobject_cast<TDataModule*>(Owner))
    m_DataModule = module;
  else
    throw ELangResError("Owner must be a Form or a DataModule!");
}

QString TsmlLangRes::LangFileName() const { return QFileInfo(m_FileName).fileName(); }

void TsmlLangRes::SetLangFileName(const QString& Name) {
  // m_AppDir is read only here, so SetApplicationDir must come before SetLangFileName to take
  // effect. Until this runs, m_FileName is the bare default name.
  const QString dir = m_AppDir.isEmpty() ? QCoreApplication::applicationDirPath() : m_AppDir;
  m_FileName = QDir(dir).filePath(Name);
  UpdateLangRes();
}

void TsmlLangRes::SetIgnoreEmptyString(bool Value) {
  m_IgnoreEmptyString = Value;
  UpdateLangRes();
}

void TsmlLangRes::SetAutoCreateMode(bool Value) {
  m_AutoCreateMode = Value;
  UpdateLangRes();
}

void TsmlLangRes::SetActive(bool Value) {
  m_Active = Value;
  UpdateLangRes();
}

void TsmlLangRes::UpdateLangRes() {
  // An inactive component does nothing. SetActive(true) triggers the first translation.
  if (m_Active) Translate();
}

QString TsmlLangRes::SectionName() const {
  // The constructor ensures that m_DataModule is set whenever m_Form is null.
  return m_Form ? m_Form->objectName() : m_DataModule->objectName();
}

std::optional<QString> TsmlLangRes::ReadText(const QString& Key, const QString& Current) const {
  const QString section = SectionName();
  // An unreadable file and a missing file, section or key all end up empty here, the same as a key
  // with an empty value.
  const QString value = ReadLangValue(m_FileName, section, Key).value_or(QString());
  // "<>" is not empty in the file but unwraps to "", so it sets the text to empty on purpose. A
  // bare empty value leaves Current.
  if (!value.isEmpty()) return UnwrapLangValue(value);
  // Example: with [Main] lacking "Main_OK_Caption" and Current "OK", the file gains
  // "Main_OK_Caption=<OK>" and the text stays "OK". An existing empty key is replaced in place.
  if (m_AutoCreateMode && (!Current.isEmpty() || !m_IgnoreEmptyString))
    WriteLangValue(m_FileName, section, Key, u'<' + Current + u'>');
  return std::nullopt;
}

// ---- TsmlFormLangRes ----

TsmlFormLangRes::TsmlFormLangRes(QObject* Owner) : TsmlLangRes(Owner) {}

void TsmlFormLangRes::SetStringProperties(const QStringList& Value) {
  m_Properties = Value;
  UpdateLangRes();
}

void TsmlFormLangRes::SetStringsProperties(const QStringList& Value) {
  m_StrsProperties = Value;
  UpdateLangRes();
}

void TsmlFormLangRes::SetIgnoreControls(const QStringList& Value) {
  m_IgnoreControls = Value;
  UpdateLangRes();
}

void TsmlFormLangRes::SetIgnoreFormCaption(bool Value) {
  m_IgnoreFormCaption = Value;
  UpdateLangRes();
}

void TsmlFormLangRes::SetIncludeListViewItems(bool Value) {
  m_IncludeListViewItems = Value;
  UpdateLangRes();
}

void TsmlFormLangRes::SetIncludeTreeViewItems(bool Value) {
  m_IncludeTreeViewItems = Value;
  UpdateLangRes();
}

void TsmlFormLangRes::Translate() {
  if (!m_Form) return;
  // The form goes first, with IsForm set, so its Caption key is "Main_Caption" for a form named
  // "Main".
  TranslateProperties(m_Form, m_Form->objectName(), true);
  // Every component the form owns, parents before their children.
  for (QObject* component : m_Form->findChildren<QObject*>()) {
    if (Skipped(component)) continue;
    const QString name = component->objectName();
    // List views, header views and tables always take the special path. Tree views take it only
    // when IncludeTreeViewItems is set; otherwise they are handled like any object.
    if (IsListView(component) || (IsTreeView(component) && m_IncludeTreeViewItems) ||
        qobject_cast<QHeaderView*>(component) || qobject_cast<QTableWidget*>(component))
      TranslateSpecial(component, name);
    else
      TranslateProperties(component, name, false);
  }
}

bool TsmlFormLangRes::Skipped(const QObject* Component) const {
  const QString name = Component->objectName();
  // Qt's own inner parts of a control carry no name or a "qt_"/"_q_" one.
  if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || name.startsWith(QLatin1String("_q_"))) return true;
  // Splitters, their handles, timers, actions and the form's own language components are never
  // translated.
  if (qobject_cast<const TsmlFormLangRes*>(Component) || qobject_cast<const QSplitter*>(Component) ||
      qobject_cast<const QSplitterHandle*>(Component) || qobject_cast<const QTimer*>(Component) ||
      qobject_cast<const QAction*>(Component))
    return true;
  // Names in IgnoreControls match exactly, with case.
  return m_IgnoreControls.contains(name);
}

void TsmlFormLangRes::TranslateProperties(QObject* Component, const QString& Name, bool IsForm) {
  for (const QString& classic : m_Properties) {
    if (IsForm && m_IgnoreFormCaption && classic == QLatin1String("Caption")) continue;
    const QByteArray property = QtPropertyName(Component, classic, IsForm);
    // A missing, read-only or non-QString property is skipped quietly, so a StringProperties entry
    // touches only the objects that carry it.
    if (!HasProperty(Component, property, QMetaType::QString)) continue;
    if (const auto text = ReadText(Name + u'_' + classic, Component->property(property).toString()))
      Component->setProperty(property.constData(), *text);
  }
  for (const QString& classic : m_StrsProperties) {
    const auto strings = StringsOf(Component, classic);
    if (!strings) continue;
    const QString key = Name + u'_' + classic;
    for (int i = 0; i < strings->Count(); ++i)
      if (const auto text = ReadText(Indexed(key, i), strings->Get(i))) strings->Set(i, *text);
  }
}

void TsmlFormLangRes::TranslateSpecial(QObject* Component, const QString& Name) {
  // Example: list "LV" with 3 columns. Headers use "LV_ColumnCaption[0..2]". Item 1 uses
  // "LV_ItemCaption[1]" for column 0 and "LV_SubItem[1]Caption[0]" and "LV_SubItem[1]Caption[1]"
  // for columns 1 and 2.
  if (auto* tree = qobject_cast<QTreeWidget*>(Component); tree && IsListView(tree)) {
    QTreeWidgetItem* header = tree->headerItem();
    for (int i = 0; i < tree->columnCount(); ++i)
      if (const auto text = ReadText(Indexed(Name + QStringLiteral("_ColumnCaption"), i), header->text(i)))
        header->setText(i, *text);
    // Without IncludeListViewItems, only the column captions are translated.
    if (!m_IncludeListViewItems) return;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = tree->topLevelItem(i);
      if (const auto text = ReadText(Indexed(Name + QStringLiteral("_ItemCaption"), i), item->text(0)))
        item->setText(0, *text);
      const QString subKey = Indexed(Name + QStringLiteral("_SubItem"), i) + QStringLiteral("Caption");
      // Sub-item j is column j + 1, so column 0 is never read twice.
      for (int j = 0; j + 1 < tree->columnCount(); ++j)
        if (const auto text = ReadText(Indexed(subKey, j), item->text(j + 1))) item->setText(j + 1, *text);
    }
  } else if (auto* nodes = qobject_cast<QTreeWidget*>(Component)) {
    QList<QTreeWidgetItem*> all;
    for (int i = 0; i < nodes->topLevelItemCount(); ++i) CollectNodes(nodes->topLevelItem(i), all);
    for (int i = 0; i < all.size(); ++i)
      if (const auto text = ReadText(Indexed(Name + QStringLiteral("_ItemText"), i), all[i]->text(0)))
        all[i]->setText(0, *text);
  } else if (auto* header = qobject_cast<QHeaderView*>(Component)) {
    QAbstractItemModel* model = header->model();
    if (!model) return;
    for (int i = 0; i < header->count(); ++i) {
      // Header data is read and written in the header's own orientation, by logical section.
      const QString current = model->headerData(i, header->orientation()).toString();
      if (const auto text = ReadText(Indexed(Name + QStringLiteral("_SectionsText"), i), current))
        model->setHeaderData(i, header->orientation(), *text);
    }
  } else if (auto* grid = qobject_cast<QTableWidget*>(Component)) {
    for (int i = 0; i < grid->columnCount(); ++i) {
      QTableWidgetItem* title = grid->horizontalHeaderItem(i);
      // A column without a header item is skipped, but it still uses up its index, so keys keep
      // their column positions.
      if (!title) continue;
      if (const auto text = ReadText(Indexed(Name + QStringLiteral("_ColumnsCaption"), i), title->text()))
        title->setText(*text);
    }
  }
}

// ---- TsmlMsgLangRes ----

TsmlMsgLangRes::TsmlMsgLangRes(QObject* Owner) : TsmlLangRes(Owner) {}

void TsmlMsgLangRes::SetMsgList(const TsmlMsgList& Value) {
  m_MsgList = Value;
  // Translate calls SetMsgList itself. The flag stops that call from starting another translation
  // through UpdateLangRes.
  if (!m_bSelfModify) UpdateLangRes();
}

QString TsmlMsgLangRes::GetResString(const QString& Name) const {
  for (const QString& line : m_MsgList) {
    const qsizetype eq = line.indexOf(u'=');
    // The name before "=" is not trimmed, so "Str7 =x" does not match "Str7".
    if (eq >= 0 && line.left(eq).compare(Name, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
  }
  return {};
}

QString TsmlMsgLangRes::GetResString(int Index) const {
  if (Index < 0 || Index >= m_MsgList.size()) return {};
  const QString& line = m_MsgList.at(Index);
  const qsizetype eq = line.indexOf(u'=');
  return eq < 0 ? line : line.mid(eq + 1);
}

void TsmlMsgLangRes::Translate() {
  m_bSelfModify = true;
  // Works on a copy and installs the result in one SetMsgList call.
  TsmlMsgList lines = m_MsgList;
  for (QString& line : lines) {
    const qsizetype eq = line.indexOf(u'=');
    const QString name = eq < 0 ? line : line.left(eq);
    // Lines such as "" or "=x" have no name and are left alone.
    if (name.trimmed().isEmpty()) continue;
    // A line without "=" offers an empty current text. With file value "Hallo", "Str7" becomes
    // "Str7=Hallo".
    if (const auto text = ReadText(name, eq < 0 ? QString() : line.mid(eq + 1))) line = name + u'=' + *text;
  }
  SetMsgList(lines);
  m_bSelfModify = false;
}

}  // namespace rastelle::app
