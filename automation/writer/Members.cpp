/*
 * Decides which member an access on one of our objects is for and checks that the kind of access
 * and its arguments fit. Every mismatch becomes an Error prefixed with the object and the member.
 * A caller tries is() with each member name until one matches, then calls one expect method that
 * both checks the access and returns its argument. Every refusal goes through fail(), which never
 * returns.
 */
#include "automation/writer/Members.h"

namespace talvex::automation::writer {

bool MemberAccess::is(const char *member)
{
    if (!isMember(m_asked, QLatin1String(member)))
        return false;
    // From here on, name() reports the member as spelled here rather than as the caller asked for
    // it.
    m_member = QLatin1String(member);
    return true;
}

QString MemberAccess::name() const
{
    // Before any is() has matched, the name as asked is used instead.
    return m_object + QLatin1Char('.') + (m_member.isEmpty() ? m_asked : m_member);
}

void MemberAccess::fail(const QString &detail) const
{
    throw Error(QStringLiteral("%1: %2").arg(name(), detail));
}

void MemberAccess::unknown() const
{
    throw Error(
        QStringLiteral("Writer kennt das Element \"%1\" an %2 nicht.").arg(m_asked, m_object));
}

void MemberAccess::expectNoPut() const
{
    if (isPut())
        fail(QStringLiteral("lässt sich nicht setzen."));
}

void MemberAccess::expectRead() const
{
    expectNoPut();
    if (!m_arguments.isEmpty())
        fail(QStringLiteral("erwartet keine Argumente."));
}

int MemberAccess::expectReadWithInteger() const
{
    expectNoPut();
    return integer();
}

const Value &MemberAccess::single() const
{
    // A named argument is refused even when it is the only one.
    if (m_arguments.size() != 1 || !m_arguments.first().name.isEmpty())
        fail(QStringLiteral("erwartet genau ein Argument ohne Namen."));
    return m_arguments.first().value;
}

int MemberAccess::expectPutInteger() const
{
    if (!isPut())
        fail(QStringLiteral("lässt sich nur setzen."));
    return integer();
}

int MemberAccess::integer() const
{
    const Value &value = single();
    if (value.type() != Value::Type::Integer)
        fail(QStringLiteral("erwartet eine Ganzzahl, nicht %1.").arg(value.describe()));
    return value.toInt();
}

bool MemberAccess::expectPutBoolean() const
{
    if (!isPut())
        fail(QStringLiteral("lässt sich nur setzen."));
    const Value &value = single();
    if (value.type() != Value::Type::Boolean)
        fail(QStringLiteral("erwartet einen Wahrheitswert, nicht %1.").arg(value.describe()));
    return value.toBool();
}

QString MemberAccess::expectTextArgument(const char *name) const
{
    expectNoPut();
    if (m_arguments.size() == 1) {
        const Argument &argument = m_arguments.first();
        // An unnamed argument is taken as this one; a named one fits only when isMember accepts
        // its name against the expected name.
        const bool fits = argument.name.isEmpty() || isMember(argument.name, QLatin1String(name));
        if (fits && argument.value.type() == Value::Type::String)
            return argument.value.toString();
    }
    // Reached for zero or several arguments, a misfitting name or a value that is not a string;
    // fail never returns, so no return follows.
    fail(QStringLiteral("erwartet einen Text als Argument \"%1\".").arg(QLatin1String(name)));
}

} // namespace talvex::automation::writer
