#pragma once

// Shared by the fuzz targets and the corpus replay. A broken property stops
// the process with abort(): libFuzzer then keeps the input as a crash file,
// and the replay test fails, both with the property and the input on stderr.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The entry point every fuzz target defines, for libFuzzer and the replay alike.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace talvex::fuzz {

// The replay names the file it feeds; libFuzzer names its crash file itself.
inline const char *inputName = nullptr;
inline const uint8_t *inputData = nullptr;
inline size_t inputSize = 0;

// Held for one call of LLVMFuzzerTestOneInput, so a failure can show the input.
struct CurrentInput
{
    CurrentInput(const uint8_t *data, size_t size)
    {
        inputData = data;
        inputSize = size;
    }
    ~CurrentInput()
    {
        inputData = nullptr;
        inputSize = 0;
    }
};

inline void appendHex(QByteArray &out, const char *prefix, unsigned value, int digits)
{
    static const char hex[] = "0123456789abcdef";
    out += prefix;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += hex[(value >> shift) & 0xf];
}

// Bytes with everything but printable ASCII escaped, so a stray newline or
// an invalid sequence is visible in the message.
inline QByteArray escaped(const QByteArray &bytes)
{
    QByteArray out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7f && u != '\\')
            out += c;
        else
            appendHex(out, "\\x", u, 2);
    }
    return out;
}

inline QByteArray escaped(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7f && u != '\\')
            out += char(u);
        else
            appendHex(out, "\\u", u, 4);
    }
    return out;
}

[[noreturn]] inline void fail(const char *property, const QByteArray &detail = {})
{
    std::fprintf(stderr, "\nBroken: %s\n", property);
    if (!detail.isEmpty())
        std::fprintf(stderr, "  %s\n", detail.constData());
    if (inputName)
        std::fprintf(stderr, "  input file: %s\n", inputName);
    std::fprintf(
        stderr, "  input (%zu bytes): %s\n", inputSize,
        escaped(QByteArray(reinterpret_cast<const char *>(inputData), qsizetype(inputSize)))
            .constData());
    std::fflush(stderr);
    std::abort();
}

} // namespace talvex::fuzz

#define FUZZ_STRINGIFY2(x) #x
#define FUZZ_STRINGIFY(x) FUZZ_STRINGIFY2(x)

#define FUZZ_WHERE(condition) #condition " (" __FILE__ ":" FUZZ_STRINGIFY(__LINE__) ")"

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::talvex::fuzz::fail(FUZZ_WHERE(condition));                                           \
    } while (false)

// The detail (a QByteArray) is built only when the property is broken.
#define FUZZ_CHECK_DETAIL(condition, detail)                                                       \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::talvex::fuzz::fail(FUZZ_WHERE(condition), detail);                                   \
    } while (false)
