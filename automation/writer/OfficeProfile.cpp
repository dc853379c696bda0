/*
 * Reads the setup version and the last recorded version from the office's Product configuration
 * node over the remote context, and writes the current version as the last one when it is newer.
 * The read goes through a plain configuration access. Only when a write is needed is a second,
 * updatable access to the same node opened, committed and flushed.
 */
#include "automation/writer/OfficeProfile.h"

#include "automation/writer/UnoErrors.h"
#include "automation/writer/WriterLog.h"

#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/configuration/theDefaultProvider.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNameReplace.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/util/XChangesBatch.hpp>
#include <com/sun/star/util/XFlushable.hpp>

using namespace css;
using css::uno::Reference;
using css::uno::UNO_QUERY_THROW;

namespace talvex::automation::writer {

namespace {

constexpr auto kProductNode = "/org.openoffice.Setup/Product";

// "7.4.7" as the office compares versions: major and minor alone.
int comparable(const OUString &version)
{
    // getToken moves index past each dot and sets it to -1 after the last token, so a version
    // without a minor part gets minor 0.
    sal_Int32 index = 0;
    const int major = version.getToken(0, '.', index).toInt32();
    const int minor = index < 0 ? 0 : version.getToken(0, '.', index).toInt32();
    // For "7.4.7": major 7 and minor 4 give 74; the third part is never read.
    return major * 10 + minor;
}

Reference<uno::XInterface> productNode(const Reference<lang::XMultiServiceFactory> &provider,
                                       const OUString &service)
{
    const uno::Any path(
        beans::NamedValue("nodepath", uno::Any(OUString::createFromAscii(kProductNode))));
    return provider->createInstanceWithArguments(service, uno::Sequence<uno::Any>(&path, 1));
}

} // namespace

void recordOfficeVersion(const Reference<uno::XComponentContext> &remote)
{
    try {
        const Reference<lang::XMultiServiceFactory> provider =
            configuration::theDefaultProvider::get(remote);
        const Reference<container::XNameAccess> product(
            productNode(provider, "com.sun.star.configuration.ConfigurationAccess"),
            UNO_QUERY_THROW);
        OUString current;
        OUString last;
        product->getByName("ooSetupVersion") >>= current;
        product->getByName("ooSetupLastVersion") >>= last;
        // For example, current 7.4.7 (74) against last 7.3 (73) goes on to write, while an equal
        // or later last version returns before any update access is opened.
        if (current.isEmpty() || comparable(current) <= comparable(last))
            return;
        const Reference<container::XNameReplace> update(
            productNode(provider, "com.sun.star.configuration.ConfigurationUpdateAccess"),
            UNO_QUERY_THROW);
        update->replaceByName("ooSetupLastVersion", uno::Any(current));
        Reference<util::XChangesBatch>(update, UNO_QUERY_THROW)->commitChanges();
        // On disk now: the user may end this office any way he likes.
        Reference<util::XFlushable>(provider, UNO_QUERY_THROW)->flush();
    } catch (const uno::Exception &exception) {
        // Any UNO failure, from getting the provider to the flush, ends here, so no UNO exception
        // leaves this function.
        qCWarning(writerLog, "recording the office's version in its profile: %s",
                  qPrintable(toQString(exception.Message)));
    }
}

} // namespace talvex::automation::writer
