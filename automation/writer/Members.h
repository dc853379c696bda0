#pragma once

#include "automation/Automation.h"

namespace talvex::automation::writer {

// One member access on one of our objects: which member it is, whether the
// kind of access fits it, and its arguments. Every refusal is an Error that
// names the object and the member.
class MemberAccess
{
public:
    MemberAccess(const char *object, InvokeKind kind, const QString &member,
                 const Arguments &arguments)
        : m_object(QLatin1String(object)), m_kind(kind), m_asked(member), m_arguments(arguments)
    {
    }

    // True when the access is for the member; remembers its proper name for errors.
    bool is(const char *member);
    bool isPut() const { return m_kind == InvokeKind::Put; }

    // A property read or a method without arguments: Get and Call alike.
    void expectRead() const;
    // A read or call with one positional integer, e.g. Panes(1).
    int expectReadWithInteger() const;
    // A write; the new value is the one argument.
    int expectPutInteger() const;
    bool expectPutBoolean() const;
    void expectNoPut() const;
    // The argument of the given name, or the only positional one, as text.
    QString expectTextArgument(const char *name) const;

    QString name() const;
    [[noreturn]] void fail(const QString &detail) const;
    [[noreturn]] void unknown() const;

private:
    const Value &single() const;
    int integer() const;

    QString m_object;
    InvokeKind m_kind;
    QString m_asked;
    QString m_member;
    Arguments m_arguments;
};

} // namespace talvex::automation::writer
