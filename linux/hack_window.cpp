// Drawing into an X window of another program: XScreenSaver's, or one named
// with -window-id. SDL can wrap such a window, but then hears of neither its
// resizes nor its destruction (its X error handler ends the program with 1),
// so this part is plain Xlib: StructureNotify on the window (which any
// client may select, unlike the button events its owner holds), the
// window's own visual, and MIT-SHM images where the server shares memory.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include "base/platform.h"
#include "canvas/canvas.h"
#include "linux/front_end.h"
#include "linux/scale.h"

static Display* display;
static Window target;
static GC gc;
static Visual* visual;
static int depth;
static int useShm;
static XImage* image;
static XShmSegmentInfo shm;
static int windowGone;  // the window went away under us
static int shmFailed;   // the server refused the shared segment
static int shmOpcode;   // MIT-SHM's major request code

static int OnXError(Display* d, XErrorEvent* e) {
    if (d != display) return 0;  // SDL's connection: not ours to judge
    if ((e->error_code == BadWindow || e->error_code == BadDrawable) && e->resourceid == target) {
        windowGone = 1;
    } else if (shmOpcode && e->request_code == shmOpcode) {
        shmFailed = 1;  // a remote server, or shared memory refused
    }
    return 0;
}

int X11Open(unsigned long window, char* error, size_t errorSize) {
    display = XOpenDisplay(nullptr);
    if (!display) {
        snprintf(error, errorSize, "cannot open the display %s", getenv("DISPLAY") ? getenv("DISPLAY") : "(DISPLAY is not set)");
        return 1;
    }
    XSetErrorHandler(OnXError);
    target = window ? (Window)window : DefaultRootWindow(display);
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, target, &a) || windowGone) {
        snprintf(error, errorSize, "0x%lx is not a window on this display", (unsigned long)target);
        return 2;
    }
    // The back buffer's alpha bytes are no opacity (the bands carry 0): a
    // window of depth 32 would show them as such under a compositor.
    if (a.visual->c_class != TrueColor || a.visual->red_mask != 0xFF0000 || a.visual->green_mask != 0xFF00 ||
        a.visual->blue_mask != 0xFF || a.depth != 24) {
        snprintf(error, errorSize, "window 0x%lx is not 24-bit true colour (depth %d)", (unsigned long)target,
                 a.depth);
        return 2;
    }
    XSelectInput(display, target, StructureNotifyMask | ExposureMask);
    XSync(display, False);
    if (windowGone) {
        snprintf(error, errorSize, "0x%lx is not a window on this display", (unsigned long)target);
        return 2;
    }
    visual = a.visual;
    depth = a.depth;
    gc = XCreateGC(display, target, 0, nullptr);
    int event = 0, firstError = 0;
    useShm = XQueryExtension(display, "MIT-SHM", &shmOpcode, &event, &firstError) && XShmQueryExtension(display) &&
             ImageByteOrder(display) == LSBFirst;
    frontEnd.width = a.width;
    frontEnd.height = a.height;
    return 0;
}

static void FreeImage() {
    if (!image) return;
    if (shm.shmaddr) {
        XShmDetach(display, &shm);
        XSync(display, False);
        shmdt(shm.shmaddr);
        shm.shmaddr = nullptr;
        image->data = nullptr;
    }
    XDestroyImage(image);  // frees a malloc'ed data block too
    image = nullptr;
}

void X11Close() {
    if (!display) return;
    FreeImage();
    if (gc) XFreeGC(display, gc);
    XCloseDisplay(display);
    display = nullptr, gc = nullptr;
}

static XImage* SharedImage(int width, int height) {
    XImage* im = XShmCreateImage(display, visual, (unsigned)depth, ZPixmap, nullptr, &shm, (unsigned)width,
                                 (unsigned)height);
    if (!im) return nullptr;
    shm.shmid = shmget(IPC_PRIVATE, (size_t)im->bytes_per_line * (size_t)height, IPC_CREAT | 0600);
    void* at = shm.shmid < 0 ? (void*)-1 : shmat(shm.shmid, nullptr, 0);
    if (at == (void*)-1) {
        if (shm.shmid >= 0) shmctl(shm.shmid, IPC_RMID, nullptr);
        XDestroyImage(im);
        return nullptr;
    }
    shm.shmaddr = im->data = (char*)at;
    shm.readOnly = False;
    shmFailed = 0;
    XShmAttach(display, &shm);
    XSync(display, False);
    shmctl(shm.shmid, IPC_RMID, nullptr);  // goes when both sides detach
    if (shmFailed) {
        shmdt(shm.shmaddr);
        shm.shmaddr = nullptr;
        im->data = nullptr;
        XDestroyImage(im);
        return nullptr;
    }
    return im;
}

// An image of the window's size, 32 bits a pixel: bytes blue, green, red, pad.
int X11CreateImage(int width, int height) {
    FreeImage();
    if (useShm) {
        image = SharedImage(width, height);
        if (!image) useShm = 0;
    }
    if (!image) {
        char* data = (char*)malloc((size_t)width * (size_t)height * 4);
        if (!data) return 0;
        image = XCreateImage(display, visual, (unsigned)depth, ZPixmap, 0, data, (unsigned)width,
                             (unsigned)height, 32, 0);
        if (!image) {
            free(data);
            return 0;
        }
        image->byte_order = LSBFirst;  // Xlib swaps for a server of the other order
    }
    if (image->bits_per_pixel != 32) {
        FreeImage();
        return 0;
    }
    return 1;
}

void X11Present(const uint8_t* pixels, int x, int width, const int32_t* rows, int count) {
    if (!image || !pixels || windowGone) return;
    const int scale = frontEnd.scale;
    int left, right;
    if (!WindowColumns(x, width, frontEnd.offsetX, scale, image->width, &left, &right)) return;
    for (int i = 0; i < count; i++) {
        int y = rows[2 * i] * scale, height = rows[2 * i + 1] * scale;
        if (!ClipBand(y, height, image->height)) continue;
        for (int row = y; row < y + height; row++) {
            const uint32_t* src =
                (const uint32_t*)BackBufferRow(pixels, canvas.width, canvas.height, row / scale) + frontEnd.offsetX;
            char* dst = image->data + (size_t)row * image->bytes_per_line;
            if (row > y && row % scale)  // the same canvas row as the window row above
                memcpy(dst + (size_t)left * 4, dst - image->bytes_per_line + (size_t)left * 4, (size_t)(right - left) * 4);
            else
                ScaleRow((uint32_t*)dst, src, left, right, scale);
        }
        if (useShm)
            XShmPutImage(display, target, gc, image, left, y, left, y, (unsigned)(right - left), (unsigned)height, False);
        else
            XPutImage(display, target, gc, image, left, y, left, y, (unsigned)(right - left), (unsigned)height);
    }
    // The shared image must not change before the server has read it.
    XSync(display, False);
}

PumpResult X11Pump() {
    PumpResult result = PUMP_GO_ON;
    while (!windowGone && XPending(display)) {
        XEvent e;
        XNextEvent(display, &e);
        if (e.type == DestroyNotify && e.xdestroywindow.window == target) {
            windowGone = 1;
        } else if (e.type == ConfigureNotify && e.xconfigure.window == target) {
            if (e.xconfigure.width != frontEnd.width || e.xconfigure.height != frontEnd.height) {
                frontEnd.width = e.xconfigure.width, frontEnd.height = e.xconfigure.height;
                result = PUMP_RESIZE;
            }
        } else if (e.type == Expose && e.xexpose.count == 0 && image && result != PUMP_RESIZE) {
            if (useShm)
                XShmPutImage(display, target, gc, image, 0, 0, 0, 0, (unsigned)image->width, (unsigned)image->height, False);
            else
                XPutImage(display, target, gc, image, 0, 0, 0, 0, (unsigned)image->width, (unsigned)image->height);
        }
    }
    return windowGone ? PUMP_STOP : result;
}
