/*
 * Checks one access to a member of the word table when it is constructed, and throws an Error
 * naming Object.Member, as the table spells it, together with the problem. A Put is checked
 * against the member's Setting, and a Get or Call against its Reading. The same helpers then
 * return the checked value to the caller.
 */
#include "automation/writer/MemberAccess.h"

namespace talvex::automation::writer {

MemberAccess::MemberAccess(word::WordObject object, InvokeKind kind, const QString &member,
                           const Arguments &arguments)
    : m_object(object), m_kind(kind), m_asked(member), m_member(word::findMember(object, member)),
      m_arguments(arguments)
{
    // Checked first, because name() and every later check rely on m_member being set.
    if (!m_member) {
        throw Error(QStringLiteral("Writer kennt das Element \"%1\" an %2 nicht.")
                        .arg(m_asked, word::objectName(m_object)));
    }
    expectFits();
}

void MemberAccess::expectFits() const
{
    if (isPut()) {
        switch (m_member->setting) {
        case word::Setting::No:
            // Always fails here, since this branch is taken only for a Put.
            expectNoPut();
            break;
        case word::Setting::Integer:
            integer();
            break;
        case word::Setting::Boolean:
            boolean();
            break;
        }
        return;
    }
    switch (m_member->reading) {
    case word::Reading::No:
        // fail throws, so this case never falls into the next one.
        fail(QStringLiteral("lässt sich nur setzen."));
    case word::Reading::Plain:
        if (!m_arguments.isEmpty())
            fail(QStringLiteral("erwartet keine Argumente."));
        break;
    case word::Reading::WithInteger:
        integer();
        break;
    case word::Reading::WithText:
        text();
        break;
    }
}

QString MemberAccess::name() const
{
    return word::objectName(m_object) + QLatin1Char('.') + QLatin1String(m_member->name);
}

void MemberAccess::fail(const QString &detail) const
{
    throw Error(QStringLiteral("%1: %2").arg(name(), detail));
}

void MemberAccess::expectNoPut() const
{
    if (isPut())
        fail(QStringLiteral("lässt sich nicht setzen."));
}

const Value &MemberAccess::single() const
{
    // E.g. Panes(1) passes, while Panes(), Panes(1, 2) and Panes(Index:=1) fail.
    if (m_arguments.size() != 1 || !m_arguments.first().name.isEmpty())
        fail(QStringLiteral("erwartet genau ein Argument ohne Namen."));
    return m_arguments.first().value;
}

int MemberAccess::integer() const
{
    const Value &value = single();
    if (value.type() != Value::Type::Integer)
        fail(QStringLiteral("erwartet eine Ganzzahl, nicht %1.").arg(value.describe()));
    return value.toInt();
}

bool MemberAccess::boolean() const
{
    const Value &value = single();
    if (value.type() != Value::Type::Boolean)
        fail(QStringLiteral("erwartet einen Wahrheitswert, nicht %1.").arg(value.describe()));
    return value.toBool();
}

QString MemberAccess::text() const
{
    const QLatin1String name(m_member->textArgument);
    if (m_arguments.size() == 1) {
        const Argument &argument = m_arguments.first();
        // Both forms are accepted, e.g. TypeText("a") and TypeText(Text:="a"); how the name is
        // compared is left to isMember.
        const bool fits = argument.name.isEmpty() || isMember(argument.name, name);
        if (fits && argument.value.type() == Value::Type::String)
            return argument.value.toString();
    }
    // Reached for any other argument count, name or type; fail throws, so the method never ends
    // without a value.
    fail(QStringLiteral("erwartet einen Text als Argument \"%1\".").arg(name));
}

} // namespace talvex::automation::writer
