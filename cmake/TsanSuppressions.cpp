// Linked into the program and the test programs of a thread-sanitizer build. Qt is not built
// with the sanitizer, so its own worker threads (the file dialog's file-info thread, the thread
// pool, the X event reader, GLib's event loop beneath Qt's) synchronise where the sanitizer
// cannot see it. Only races inside Qt and GLib are left out: a race in our code is reported even
// when Qt called it.
extern "C" const char *__tsan_default_suppressions()
{
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libQt6Widgets.so.6\n"
           "called_from_lib:libQt6XcbQpa.so.6\n"
           "called_from_lib:libglib-2.0.so.0\n"
           "race_top:libQt6Core.so.6\n"
           "race_top:libQt6Gui.so.6\n"
           "race_top:libQt6Widgets.so.6\n"
           "race_top:libQt6XcbQpa.so.6\n"
           "race_top:libglib-2.0.so.0\n"
           // The X connection's own lock, which the X event reader waits on when Qt disconnects.
           "mutex:libxcb.so.1\n";
}
