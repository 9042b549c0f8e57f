/* What a window manager or a screen saver's daemon does to the program's
 * windows, for the end-to-end tests. Reads commands from standard input and
 * answers each with one line:
 *   create W H        a window of W x H at (0, 0), owned by this client
 *                     (button and key events selected, as a daemon would) -> its id
 *   create32 W H      the same with a 32-bit visual (alpha, as under a compositor) -> its id
 *   resize W H        resizes that window -> ok
 *   destroy           destroys it -> ok
 *   close ID          asks window ID to close, as a window manager does
 *                     (WM_DELETE_WINDOW) -> ok
 *   dump PATH [ID]    writes the screen's (or window ID's) pixel values, as
 *                     the server holds them, to PATH: 32-bit little-endian
 *                     words, rows top-down -> W H
 *   resources TEXT    sets the X resources (RESOURCE_MANAGER of the root
 *                     window, as xrdb does) to TEXT, "\n" for a line break -> ok
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(void) {
    Display* d = XOpenDisplay(NULL);
    if (!d) return 1;
    Window own = 0;
    char line[256];
    while (fgets(line, sizeof line, stdin)) {
        int w, h;
        unsigned long id;
        if (sscanf(line, "create32 %d %d", &w, &h) == 2) {
            XVisualInfo vi;
            if (!XMatchVisualInfo(d, DefaultScreen(d), 32, TrueColor, &vi)) {
                printf("?\n");
                fflush(stdout);
                continue;
            }
            XSetWindowAttributes a;
            memset(&a, 0, sizeof a);
            a.colormap = XCreateColormap(d, DefaultRootWindow(d), vi.visual, AllocNone);
            own = XCreateWindow(d, DefaultRootWindow(d), 0, 0, (unsigned)w, (unsigned)h, 0, 32, InputOutput,
                                vi.visual, CWColormap | CWBorderPixel | CWBackPixel, &a);
            XSelectInput(d, own, ButtonPressMask | KeyPressMask | ExposureMask);
            XMapWindow(d, own);
            XSync(d, False);
            printf("%lu\n", (unsigned long)own);
        } else if (sscanf(line, "create %d %d", &w, &h) == 2) {
            own = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, (unsigned)w, (unsigned)h, 0, 0, 0x808080);
            XSelectInput(d, own, ButtonPressMask | KeyPressMask | ExposureMask);
            XMapWindow(d, own);
            XSync(d, False);
            printf("%lu\n", (unsigned long)own);
        } else if (sscanf(line, "resize %d %d", &w, &h) == 2 && own) {
            XResizeWindow(d, own, (unsigned)w, (unsigned)h);
            XSync(d, False);
            printf("ok\n");
        } else if (!strncmp(line, "destroy", 7) && own) {
            XDestroyWindow(d, own);
            XSync(d, False);
            own = 0;
            printf("ok\n");
        } else if (sscanf(line, "close %lu", &id) == 1) {
            XEvent e;
            memset(&e, 0, sizeof e);
            e.xclient.type = ClientMessage;
            e.xclient.window = (Window)id;
            e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
            e.xclient.format = 32;
            e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
            e.xclient.data.l[1] = CurrentTime;
            XSendEvent(d, (Window)id, False, NoEventMask, &e);
            XSync(d, False);
            printf("ok\n");
        } else if (!strncmp(line, "dump ", 5)) {
            line[strcspn(line, "\n")] = 0;
            char* space = strchr(line + 5, ' ');
            Window root = DefaultRootWindow(d);
            if (space) *space = 0, root = (Window)strtoul(space + 1, NULL, 0);
            XWindowAttributes a;
            XGetWindowAttributes(d, root, &a);
            XImage* im = XGetImage(d, root, 0, 0, (unsigned)a.width, (unsigned)a.height, AllPlanes, ZPixmap);
            FILE* f = im ? fopen(line + 5, "wb") : NULL;
            if (!f) {
                printf("?\n");
            } else {
                for (int y = 0; y < a.height; y++)
                    for (int x = 0; x < a.width; x++) {
                        unsigned long v = XGetPixel(im, x, y);
                        unsigned char b[4] = {(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16),
                                              (unsigned char)(v >> 24)};
                        fwrite(b, 1, 4, f);
                    }
                fclose(f);
                printf("%d %d\n", a.width, a.height);
            }
            if (im) XDestroyImage(im);
        } else if (!strncmp(line, "resources ", 10)) {
            char text[256];
            size_t n = 0;
            for (const char* p = line + 10; *p && *p != '\n' && n + 1 < sizeof text; p++) {
                if (p[0] == '\\' && p[1] == 'n') text[n++] = '\n', p++;
                else text[n++] = *p;
            }
            XChangeProperty(d, DefaultRootWindow(d), XInternAtom(d, "RESOURCE_MANAGER", False), XA_STRING, 8,
                            PropModeReplace, (const unsigned char*)text, (int)n);
            XSync(d, False);
            printf("ok\n");
        } else {
            printf("?\n");
        }
        fflush(stdout);
    }
    XCloseDisplay(d);
    return 0;
}
