/*
 * Wraps each backend object so that its member calls run on the session thread under the Member
 * bound and its last release happens there too. Results are wrapped again, so objects reached
 * through it behave the same way.
 */
#include "automation/SessionObject.h"

#include "automation/SessionCall.h"
#include "automation/SessionThread.h"

namespace talvex::automation {

namespace {

class SessionObject : public Object
{
public:
    explicit SessionObject(ObjectRef inner) : m_inner(std::move(inner)) {}

    ~SessionObject() override
    {
        sessionThread().post([inner = std::move(m_inner)]() mutable { inner.reset(); });
    }

    Value invoke(InvokeKind kind, const QString &member, const Arguments &arguments) override
    {
        return runInSession(
            [inner = m_inner, kind, member, arguments] {
                return sessionValue(inner->invoke(kind, member, arguments));
            },
            CallBound::Member);
    }

private:
    ObjectRef m_inner;
};

} // namespace

Value sessionValue(Value value)
{
    if (value.type() != Value::Type::Object)
        return value;
    return Value(ObjectRef(std::make_shared<SessionObject>(value.toObject())));
}

} // namespace talvex::automation
