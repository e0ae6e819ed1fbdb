// Linked into the test programs of a thread-sanitizer build. Qt's own worker threads (the file
// dialog's file-info thread, the thread pool) run in libraries that are not built with the
// sanitizer; their races are not ours to see.
extern "C" const char *__tsan_default_suppressions()
{
    return "race:libQt6Core.so.6\n"
           "race:libQt6Gui.so.6\n"
           "race:libQt6Widgets.so.6\n";
}
