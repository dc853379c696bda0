// Built into every program of a sanitizer build, so that the same options
// hold whether ctest, another test or a developer starts it.

extern "C" {

// The runtimes look these up; declared here, as no header of theirs does.
const char *__asan_default_options();
const char *__lsan_default_options();
const char *__ubsan_default_options();

const char *__asan_default_options()
{
    return "detect_leaks=1";
}

const char *__lsan_default_options()
{
    return "suppressions=" TALVEX_SANITIZER_DIR "/lsan.supp:print_suppressions=0";
}

const char *__ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1:suppressions=" TALVEX_SANITIZER_DIR "/ubsan.supp";
}

} // extern "C"
