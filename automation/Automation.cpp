/*
 * Implements Value's typed conversions and member access. Each conversion returns the variant
 * alternative it asks for and otherwise throws Error through wrongType, whose German text names
 * the wanted and the held type for the user. get, set and call all go through toObject, so an
 * empty, non-object or null-object value throws before any invoke is reached. set hands the new
 * value over as the single argument that Put takes.
 */
#include "automation/Automation.h"

namespace talvex::automation {

namespace {

// The labels are German to match the rest of the user-facing Error text built in wrongType.
QString typeName(Value::Type type)
{
    switch (type) {
    case Value::Type::Empty:
        return QStringLiteral("leer");
    case Value::Type::Integer:
        return QStringLiteral("Ganzzahl");
    case Value::Type::Boolean:
        return QStringLiteral("Wahrheitswert");
    case Value::Type::String:
        return QStringLiteral("Text");
    case Value::Type::Object:
        return QStringLiteral("Objekt");
    }
    // Reached only for a value outside the enum, since every enumerator returns above.
    return {};
}

[[noreturn]] void wrongType(Value::Type wanted, Value::Type held)
{
    throw Error(QStringLiteral("Typfehler: %1 erwartet, %2 erhalten")
                    .arg(typeName(wanted), typeName(held)));
}

} // namespace

int Value::toInt() const
{
    if (const int *integer = std::get_if<int>(&m_data))
        return *integer;
    // No return follows because wrongType is noreturn and always throws.
    wrongType(Type::Integer, type());
}

bool Value::toBool() const
{
    if (const bool *boolean = std::get_if<bool>(&m_data))
        return *boolean;
    wrongType(Type::Boolean, type());
}

QString Value::toString() const
{
    if (const QString *string = std::get_if<QString>(&m_data))
        return *string;
    wrongType(Type::String, type());
}

ObjectRef Value::toObject() const
{
    const ObjectRef *object = std::get_if<ObjectRef>(&m_data);
    // A held but null ObjectRef is refused as well; type() still reports Object for it, so the
    // message reads "Typfehler: Objekt erwartet, Objekt erhalten".
    if (object && *object)
        return *object;
    wrongType(Type::Object, type());
}

Value Value::get(const QString &member, const Arguments &arguments) const
{
    return toObject()->invoke(InvokeKind::Get, member, arguments);
}

void Value::set(const QString &member, const Value &value) const
{
    toObject()->invoke(InvokeKind::Put, member, {value});
}

Value Value::call(const QString &member, const Arguments &arguments) const
{
    return toObject()->invoke(InvokeKind::Call, member, arguments);
}

QString Value::describe() const
{
    switch (type()) {
    case Type::Empty:
        return QStringLiteral("<empty>");
    case Type::Integer:
        return QString::number(std::get<int>(m_data));
    case Type::Boolean:
        return std::get<bool>(m_data) ? QStringLiteral("true") : QStringLiteral("false");
    case Type::String:
        // The string is put between quotes as it stands, so quotes inside it are not escaped.
        return QLatin1Char('"') + std::get<QString>(m_data) + QLatin1Char('"');
    case Type::Object:
        return QStringLiteral("<object>");
    }
    return {};
}

} // namespace talvex::automation
