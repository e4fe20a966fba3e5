// kelvaro-cli's standard output as the commands print their results into it: written through as
// the bytes come and waiting for a slow reader as a shell's programs do, with the first failure
// kept with the system's reason, after which nothing more is written. A regular file that runs
// full ends with its last whole line. live hands its descriptor to an OutputQueue instead.
#pragma once

#include <QFile>

namespace Cli {

class StandardOutput : public QFile
{
public:
    StandardOutput();

    // The system's error number of the first write that failed; 0 while none did.
    int errorCode() const { return m_errorCode; }

protected:
    qint64 writeData(const char *data, qint64 size) override;

private:
    qint64 m_partialBytes = 0; // written since the last line end
    int m_errorCode = 0;
};

} // namespace Cli
