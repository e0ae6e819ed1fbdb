// Linked into the program and the test programs of a thread-sanitizer build. Qt is not built
// with the sanitizer, so its own worker threads (the file dialog's file-info thread, the thread
// pool, the X event reader) synchronise where the sanitizer cannot see it. Only races inside Qt
// are left out: a race in our code is reported even when Qt called it.
extern "C" const char *__tsan_default_suppressions()
{
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libQt6Widgets.so.6\n"
           "race_top:libQt6Core.so.6\n"
           "race_top:libQt6Gui.so.6\n"
           "race_top:libQt6Widgets.so.6\n";
}
