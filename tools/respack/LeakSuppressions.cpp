// Under the sanitizer build, fontconfig (reached through librsvg for SVG text) keeps its configuration
// until the process ends; that is the library's design, not a leak of ours. Every program that links the
// packer tells LeakSanitizer so through its built-in suppression hook; other builds never call it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
