#pragma once

#include "listing/RunControl.h"

#include <QStringList>

#include <functional>

// A run host without a window: it keeps every count caption and hands each
// yield to the test, which may stop the run there as a click or a tick would.
class FakeRunHost : public talvex::RunHost
{
public:
    talvex::Stop stopState() override { return stop; }
    qint32 nameCount() const override { return count; }
    void addNames(qint32 names) override { count += names; }
    void showCount(const QString &text) override { captions.append(text); }
    void yield() override
    {
        ++yields;
        if (onYield)
            onYield(yields);
    }
    void folderSkipped(const QString &path, talvex::FolderSkip why, int) override
    {
        skips.append({path, why});
    }

    talvex::Stop stop = talvex::Stop::None;
    qint32 count = 0;
    QStringList captions;
    int yields = 0;
    std::function<void(int yieldNumber)> onYield;
    QList<QPair<QString, talvex::FolderSkip>> skips;
};
