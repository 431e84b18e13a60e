#pragma once
// The language components of a form. TsmlFormLangRes translates the texts of the form
// and of every component it owns by component name and property name; TsmlMsgLangRes
// holds the numbered messages. Both read the owner's section of a language file (see
// LangFile.h) and may write missing keys back into it (auto-create mode).
//
// Property names are the classic ones ("Caption", "Text", "Hint", "Items", ...). They
// reach our objects through Qt's property system: a short table maps them onto Qt's own
// properties ("Caption" of a label is its "text", "Hint" of a widget its "toolTip"), and
// any object that carries a property of exactly that name (a static or dynamic property
// of type QString or QStringList, such as a dialog's "Title" or "CustomButtons") is
// translated through it.
#include <QObject>
#include <QStringList>
#include <optional>
#include <stdexcept>

class QWidget;

namespace rastelle::app {

// Raised when a language component is given an owner that is neither a form nor a data
// module.
class ELangResError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A non-visual container that may own language components in place of a form.
class TDataModule : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
};

class TsmlLangRes : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString LangFileName READ LangFileName WRITE SetLangFileName)
  Q_PROPERTY(bool IgnoreEmptyString READ IgnoreEmptyString WRITE SetIgnoreEmptyString)
  Q_PROPERTY(bool AutoCreateMode READ AutoCreateMode WRITE SetAutoCreateMode)
  Q_PROPERTY(bool Active READ Active WRITE SetActive)

 public:
  // Owner: a form (a top-level widget) or a TDataModule; it also becomes the parent.
  explicit TsmlLangRes(QObject* Owner);

  // The file name part of the language file. Setting it resolves the name against the
  // application folder, without checking that the file exists, and translates again.
  QString LangFileName() const;
  void SetLangFileName(const QString& Name);
  bool IgnoreEmptyString() const { return m_IgnoreEmptyString; }
  void SetIgnoreEmptyString(bool Value);
  bool AutoCreateMode() const { return m_AutoCreateMode; }
  void SetAutoCreateMode(bool Value);
  bool Active() const { return m_Active; }
  void SetActive(bool Value);

  // Folder the file name is resolved against: the executable's folder unless set.
  void SetApplicationDir(const QString& Dir) { m_AppDir = Dir; }
  const QString& FileName() const { return m_FileName; }

  // Translates when active.
  void UpdateLangRes();

 protected:
  virtual void Translate() = 0;

  // The new text for Key: the file's value unwrapped; nothing when the file has none or
  // an empty one, and the text stays Current (in auto-create mode written into the file
  // as "<Current>", unless Current is empty and empty texts are ignored).
  std::optional<QString> ReadText(const QString& Key, const QString& Current) const;
  // The owner's name, which names the file's section.
  QString SectionName() const;

  bool m_Active = false;
  QString m_FileName = QStringLiteral("DefLang.ini");
  bool m_IgnoreEmptyString = false;
  bool m_AutoCreateMode = true;
  QWidget* m_Form = nullptr;
  TDataModule* m_DataModule = nullptr;

 private:
  QString m_AppDir;
};

class TsmlFormLangRes : public TsmlLangRes {
  Q_OBJECT
  Q_PROPERTY(QStringList StringProperties READ StringProperties WRITE SetStringProperties)
  Q_PROPERTY(QStringList StringsProperties READ StringsProperties WRITE SetStringsProperties)
  Q_PROPERTY(QStringList IgnoreControls READ IgnoreControls WRITE SetIgnoreControls)
  Q_PROPERTY(bool IgnoreFormCaption READ IgnoreFormCaption WRITE SetIgnoreFormCaption)
  Q_PROPERTY(bool IncludeListViewItems READ IncludeListViewItems WRITE SetIncludeListViewItems)
  Q_PROPERTY(bool IncludeTreeViewItems READ IncludeTreeViewItems WRITE SetIncludeTreeViewItems)

 public:
  explicit TsmlFormLangRes(QObject* Owner);

  const QStringList& StringProperties() const { return m_Properties; }
  void SetStringProperties(const QStringList& Value);
  const QStringList& StringsProperties() const { return m_StrsProperties; }
  void SetStringsProperties(const QStringList& Value);
  const QStringList& IgnoreControls() const { return m_IgnoreControls; }
  void SetIgnoreControls(const QStringList& Value);
  bool IgnoreFormCaption() const { return m_IgnoreFormCaption; }
  void SetIgnoreFormCaption(bool Value);
  bool IncludeListViewItems() const { return m_IncludeListViewItems; }
  void SetIncludeListViewItems(bool Value);
  bool IncludeTreeViewItems() const { return m_IncludeTreeViewItems; }
  void SetIncludeTreeViewItems(bool Value);

 protected:
  void Translate() override;

 private:
  bool Skipped(const QObject* Component) const;
  void TranslateProperties(QObject* Component, const QString& Name, bool IsForm);
  void TranslateSpecial(QObject* Component, const QString& Name);

  QStringList m_Properties{QStringLiteral("Caption")};
  QStringList m_StrsProperties{QStringLiteral("Tabs"), QStringLiteral("Items")};
  QStringList m_IgnoreControls;
  bool m_IgnoreFormCaption = false;
  bool m_IncludeListViewItems = false;
  bool m_IncludeTreeViewItems = false;
};

// Lines "name=value"; the value of Str7 is GetResString("Str7") or, in the window's
// list of Str0 to Str90, GetResString(7).
using TsmlMsgList = QStringList;

class TsmlMsgLangRes : public TsmlLangRes {
  Q_OBJECT
  Q_PROPERTY(QStringList MsgList READ MsgList WRITE SetMsgList)

 public:
  explicit TsmlMsgLangRes(QObject* Owner);

  const TsmlMsgList& MsgList() const { return m_MsgList; }
  void SetMsgList(const TsmlMsgList& Value);

  // The value of the first line of that name (names compare without regard to case);
  // empty when there is none.
  QString GetResString(const QString& Name) const;
  // The text after the first "=" of line Index (the whole line without one); empty when
  // Index is outside the list.
  QString GetResString(int Index) const;

 protected:
  void Translate() override;

 private:
  TsmlMsgList m_MsgList;
  bool m_bSelfModify = false;
};

}  // namespace rastelle::app
