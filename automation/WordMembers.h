#pragma once

#include <QLatin1String>
#include <QString>

#include <optional>

// The word processor's members the program uses, in one table: the export
// calls them, every backend answers them, and the scriptable stand-in of the
// tests plays them. A member that only leads to another object needs nothing
// but its row; a member that does something has an action, which every
// backend handles (the compiler names a backend that does not).
namespace talvex::automation::word {

// The objects reached from the application object.
enum class WordObject { Application, Documents, Window, Pane, View, Selection, Font };

// How a member is read or called; Get and Call alike.
enum class Reading {
    No,          // only set
    Plain,       // no arguments
    WithInteger, // one integer without a name, e.g. Panes(1)
    WithText,    // one text, by its name or without one
};

// What a member takes when set (Put with the new value as its one argument).
enum class Setting { No, Integer, Boolean };

// What a member does beyond leading to another object.
enum class Action {
    None,
    Visible,
    AddDocument,
    ChoosePane,
    ClosePane,
    SplitSpecial,
    ViewType,
    SeekView,
    TypeText,
    TypeParagraph,
    Paste,
    MoveDown,
    EndKey,
    FontSize,
};

struct Member
{
    WordObject object;
    const char *name; // as the word processor spells it
    Reading reading;
    Setting setting;
    Action action;
    // The object a read leads to, when it leads to one.
    std::optional<WordObject> leadsTo = std::nullopt;
    // The name of the text argument (Reading::WithText).
    const char *textArgument = nullptr;
};

inline constexpr Member kMembers[] = {
    {WordObject::Application, "Documents", Reading::Plain, Setting::No, Action::None,
     WordObject::Documents},
    {WordObject::Application, "ActiveWindow", Reading::Plain, Setting::No, Action::None,
     WordObject::Window},
    {WordObject::Application, "Selection", Reading::Plain, Setting::No, Action::None,
     WordObject::Selection},
    {WordObject::Application, "Visible", Reading::Plain, Setting::Boolean, Action::Visible},
    {WordObject::Documents, "Add", Reading::Plain, Setting::No, Action::AddDocument},
    {WordObject::Window, "View", Reading::Plain, Setting::No, Action::None, WordObject::View},
    {WordObject::Window, "Panes", Reading::WithInteger, Setting::No, Action::ChoosePane,
     WordObject::Pane},
    {WordObject::Window, "ActivePane", Reading::Plain, Setting::No, Action::None, WordObject::Pane},
    {WordObject::Pane, "View", Reading::Plain, Setting::No, Action::None, WordObject::View},
    {WordObject::Pane, "Close", Reading::Plain, Setting::No, Action::ClosePane},
    {WordObject::View, "SplitSpecial", Reading::Plain, Setting::No, Action::SplitSpecial},
    {WordObject::View, "Type", Reading::Plain, Setting::Integer, Action::ViewType},
    {WordObject::View, "SeekView", Reading::No, Setting::Integer, Action::SeekView},
    {WordObject::Selection, "TypeText", Reading::WithText, Setting::No, Action::TypeText,
     std::nullopt, "Text"},
    {WordObject::Selection, "TypeParagraph", Reading::Plain, Setting::No, Action::TypeParagraph},
    {WordObject::Selection, "paste", Reading::Plain, Setting::No, Action::Paste},
    {WordObject::Selection, "MoveDown", Reading::Plain, Setting::No, Action::MoveDown},
    {WordObject::Selection, "EndKey", Reading::WithInteger, Setting::No, Action::EndKey},
    {WordObject::Selection, "Font", Reading::Plain, Setting::No, Action::None, WordObject::Font},
    {WordObject::Font, "Size", Reading::Plain, Setting::Integer, Action::FontSize},
};

// The member of the object by the name asked for, without regard to case;
// nullptr when the object has none of that name.
inline const Member *findMember(WordObject object, const QString &asked)
{
    for (const Member &member : kMembers) {
        if (member.object == object &&
            asked.compare(QLatin1String(member.name), Qt::CaseInsensitive) == 0)
            return &member;
    }
    return nullptr;
}

// The object's name in messages, e.g. "Selection".
inline QLatin1String objectName(WordObject object)
{
    constexpr const char *kNames[] = {"Application", "Documents", "Window", "Pane",
                                      "View",        "Selection", "Font"};
    return QLatin1String(kNames[static_cast<int>(object)]);
}

} // namespace talvex::automation::word
