#pragma once

#include "automation/Automation.h"
#include "automation/WordMembers.h"

namespace talvex::automation::writer {

// One member access on one of our objects: the member of the table it is,
// checked to fit the kind of access and the arguments the table gives it.
// Every refusal is an Error that names the object and the member.
class MemberAccess
{
public:
    // Throws Error for a member the object does not have, or one accessed
    // otherwise than the table says.
    MemberAccess(word::WordObject object, InvokeKind kind, const QString &member,
                 const Arguments &arguments);

    const word::Member &member() const { return *m_member; }
    bool isPut() const { return m_kind == InvokeKind::Put; }

    // The argument, as the member's reading or setting takes it.
    int integer() const;
    bool boolean() const;
    QString text() const;

    QString name() const;
    [[noreturn]] void fail(const QString &detail) const;

private:
    void expectNoPut() const;
    void expectFits() const;
    const Value &single() const;

    word::WordObject m_object;
    InvokeKind m_kind;
    QString m_asked;
    const word::Member *m_member;
    Arguments m_arguments;
};

} // namespace talvex::automation::writer
