#pragma once

// A stand-in for soffice: a small shell script, written into a folder of its
// own, that goes wrong the way an office start can. Every process it makes
// carries a marker of its own in its environment and starts in the process
// group the backend gives it, so whatever is left of it can be found.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QUuid>

#include <sys/types.h>
#include <unistd.h>

class StandInOffice
{
public:
    enum class Behaviour {
        // Ends at once with status 1.
        FailsAtOnce,
        // Ends at once with status 0, as soffice does when it hands its
        // arguments to an office already running; here none takes the pipe.
        HandsOverToNobody,
        // Never opens the pipe.
        Hangs,
        // Never opens the pipe, and has a child in its group that ignores
        // SIGTERM.
        HangsWithStubbornChild,
        // Accepts on the pipe and never says a word.
        AcceptsButStaysSilent,
    };

    explicit StandInOffice(Behaviour behaviour)
        : m_marker(QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1())
    {
        if (!m_dir.isValid())
            return;
        QFile script(m_dir.filePath(QStringLiteral("soffice")));
        if (!script.open(QIODevice::WriteOnly))
            return;
        const QByteArray dir = QFile::encodeName(m_dir.path());
        script.write("#!/bin/sh\nTALVEX_STAND_IN=" + m_marker +
                     "\nexport TALVEX_STAND_IN\n"
                     "echo $$ > '" +
                     dir + "/started.new' && mv '" + dir + "/started.new' '" + dir + "/started'\n" +
                     body(behaviour, dir));
        script.close();
        m_valid = script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    ~StandInOffice()
    {
        // A socket left by the silent stand-in, which was killed before it
        // could remove it.
        const QByteArray socket = note("socket");
        if (!socket.isEmpty())
            QFile::remove(QFile::decodeName(socket));
    }

    bool isValid() const { return m_valid; }
    QByteArray program() const
    {
        return QFile::encodeName(m_dir.filePath(QStringLiteral("soffice")));
    }

    // The process id the stand-in started with, which is also its process
    // group; 0 before it ran.
    pid_t startedAs() const { return note("started").trimmed().toInt(); }
    // True once it accepted a connection on the pipe.
    bool accepted() const { return !note("accepted").isEmpty(); }

    // Its processes that still run. A zombie counts as gone: it runs nothing
    // and holds nothing, and PID 1 in some containers never reaps the orphans
    // it inherits, so a killed grandchild may stay one for good.
    QList<pid_t> runningProcesses() const
    {
        const QByteArray wanted = "TALVEX_STAND_IN=" + m_marker;
        const pid_t group = startedAs();
        QList<pid_t> found;
        const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
        for (const QString &entry : entries) {
            bool isPid = false;
            const pid_t pid = entry.toInt(&isPid);
            if (!isPid || pid == ::getpid())
                continue;
            const QByteArray stat = procFile(pid, "stat");
            const int afterName = stat.lastIndexOf(')');
            if (afterName < 0)
                continue;
            const QList<QByteArray> fields = stat.mid(afterName + 2).split(' ');
            if (fields.size() < 3 || fields[0] == "Z" || fields[0] == "X")
                continue;
            const bool inGroup = group > 0 && fields[2].toInt() == group;
            if (inGroup || procFile(pid, "environ").split('\0').contains(wanted))
                found.append(pid);
        }
        return found;
    }

private:
    static QByteArray body(Behaviour behaviour, const QByteArray &dir)
    {
        switch (behaviour) {
        case Behaviour::FailsAtOnce:
            return "exit 1\n";
        case Behaviour::HandsOverToNobody:
            return "exit 0\n";
        case Behaviour::Hangs:
            return "exec sleep 600\n";
        case Behaviour::HangsWithStubbornChild:
            // An ignored signal stays ignored across exec.
            return "(trap '' TERM; exec sleep 600) &\nexec sleep 600\n";
        case Behaviour::AcceptsButStaysSilent:
            // LibreOffice's pipe "name" is the socket /tmp/OSL_PIPE_<uid>_name.
            return "STAND_IN_DIR='" + dir +
                   "' exec perl -MIO::Socket::UNIX -e '\n"
                   "sub note { open(my $f, \">\", \"$ENV{STAND_IN_DIR}/$_[0]\") or die; "
                   "print $f $_[1]; close $f }\n"
                   "my ($name) = map { /^--accept=pipe,name=([^;]+)/ ? $1 : () } @ARGV;\n"
                   "my $path = \"/tmp/OSL_PIPE_\" . $< . \"_\" . $name;\n"
                   "note(\"socket\", $path);\n"
                   "my $server = IO::Socket::UNIX->new(Local => $path, Listen => 1) "
                   "or die \"listen: $!\";\n"
                   "my $client = $server->accept;\n"
                   "note(\"accepted\", 1);\n"
                   "sleep 600;\n"
                   "' -- \"$@\"\n";
        }
        return {};
    }

    QByteArray note(const char *name) const
    {
        QFile file(m_dir.filePath(QLatin1String(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QByteArray procFile(pid_t pid, const char *name)
    {
        QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    QByteArray m_marker;
    bool m_valid = false;
};
