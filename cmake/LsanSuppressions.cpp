// Linked into the program and the test programs of an address-sanitizer build. Qt's D-Bus thread
// keeps a read buffer of libdbus to the end of the process, which LeakSanitizer reports as a leak.
// Only leaks allocated inside libdbus itself are left out: a leak of our code is reported even
// when Qt called it.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
