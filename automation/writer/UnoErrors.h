#pragma once

#include "automation/Automation.h"

#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/uno/Exception.hpp>
#include <rtl/ustring.hxx>

namespace talvex::automation::writer {

using rtl::OUString;

QString toQString(const OUString &text);
OUString toOUString(const QString &text);

// The Error for a UNO exception raised while the member was at work: a German
// text naming the member; the office's message goes to the log.
[[noreturn]] void throwUnoFailure(const QString &member, const css::uno::Exception &exception,
                                  bool disposed);

// Runs the UNO work of a member. No UNO exception may reach the layer: a
// document closed under us, a vanished office or a refused call all end as an
// Error naming the member.
template <typename Work> auto unoWork(const QString &member, Work work) -> decltype(work())
{
    try {
        return work();
    } catch (const css::lang::DisposedException &exception) {
        throwUnoFailure(member, exception, true);
    } catch (const css::uno::Exception &exception) {
        throwUnoFailure(member, exception, false);
    }
}

} // namespace talvex::automation::writer
