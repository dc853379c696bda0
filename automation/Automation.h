#pragma once

#include "platform/Failure.h"

#include <QList>
#include <QString>

#include <memory>
#include <variant>

// Late-bound automation: objects whose members are reached by name (without
// regard to case) to read, write or call, with typed values.
namespace talvex::automation {

class Object;
using ObjectRef = std::shared_ptr<Object>;

// A failed member access, a member the object does not have, or an
// application that no longer answers. The text is meant for the user.
class Error : public Failure
{
public:
    using Failure::Failure;
};

class Argument;
using Arguments = QList<Argument>;

// A value handed to or returned by a member: nothing, an integer, a boolean,
// a string or an object. The member calls on a value reach the object it holds.
class Value
{
public:
    enum class Type { Empty, Integer, Boolean, String, Object };

    Value() = default;
    Value(int integer) : m_data(integer) {}
    Value(bool boolean) : m_data(boolean) {}
    Value(const QString &string) : m_data(string) {}
    Value(const char *string) : m_data(QString::fromUtf8(string)) {}
    Value(ObjectRef object) : m_data(std::move(object)) {}

    Type type() const { return static_cast<Type>(m_data.index()); }
    bool isEmpty() const { return type() == Type::Empty; }

    // Each conversion throws Error when the value holds another type.
    int toInt() const;
    bool toBool() const;
    QString toString() const;
    ObjectRef toObject() const;

    // Member access on the object the value holds; throws Error for any other value.
    Value get(const QString &member, const Arguments &arguments = {}) const;
    void set(const QString &member, const Value &value) const;
    Value call(const QString &member, const Arguments &arguments = {}) const;

    // For messages and journals: 3, true, "text", <object>, <empty>.
    QString describe() const;

    bool operator==(const Value &other) const { return m_data == other.m_data; }

private:
    std::variant<std::monostate, int, bool, QString, ObjectRef> m_data;
};

// A positional argument, or a named one when the name is not empty.
class Argument
{
public:
    Argument(const Value &positional) : value(positional) {}
    Argument(int integer) : value(integer) {}
    Argument(const QString &argumentName, const Value &named) : name(argumentName), value(named) {}

    QString name;
    Value value;
};

inline Argument named(const QString &name, const Value &value)
{
    return Argument(name, value);
}

enum class InvokeKind { Get, Put, Call };

// An automation object. A member is looked up by name without regard to case;
// Put takes the new value as its one argument. Throws Error.
class Object
{
public:
    virtual ~Object() = default;
    virtual Value invoke(InvokeKind kind, const QString &member, const Arguments &arguments) = 0;
};

// True when a member name asked for is the named member.
inline bool isMember(const QString &asked, const QLatin1String &member)
{
    return asked.compare(member, Qt::CaseInsensitive) == 0;
}

} // namespace talvex::automation
