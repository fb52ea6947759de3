/*
 * POSIX signals served by async event handlers. A signal with at least one handler is claimed
 * from the VM's signal thread, which queues each arrival; one daemon real-time thread at the
 * highest priority takes the queue and fires the signal's event, whose handlers run on their own
 * threads. A signal whose last handler goes gets its default action again; one that arrived
 * while claimed and finds no handler left is dropped. Numbers are Linux's: the signals the
 * platform lacks are 0 and, like those the VM keeps or that cannot be caught, are refused.
 */
package javax.realtime;

import com.orvel.tarvosa.lang.BlockingIoInterruptedError;

public final class POSIXSignalHandler {

    public static final int SIGHUP = 1;
    public static final int SIGINT = 2;
    public static final int SIGQUIT = 3;
    public static final int SIGILL = 4;
    public static final int SIGTRAP = 5;
    public static final int SIGABRT = 6;
    public static final int SIGIOT = 6;
    public static final int SIGBUS = 7;
    public static final int SIGFPE = 8;
    public static final int SIGKILL = 9;
    public static final int SIGUSR1 = 10;
    public static final int SIGSEGV = 11;
    public static final int SIGUSR2 = 12;
    public static final int SIGPIPE = 13;
    public static final int SIGALRM = 14;
    public static final int SIGTERM = 15;
    public static final int SIGCHLD = 17;
    public static final int SIGCLD = 17;
    public static final int SIGCONT = 18;
    public static final int SIGSTOP = 19;
    public static final int SIGTSTP = 20;
    public static final int SIGTTIN = 21;
    public static final int SIGTTOU = 22;
    public static final int SIGURG = 23;
    public static final int SIGXCPU = 24;
    public static final int SIGXFSZ = 25;
    public static final int SIGVTALRM = 26;
    public static final int SIGPROF = 27;
    public static final int SIGWINCH = 28;
    public static final int SIGIO = 29;
    public static final int SIGPOLL = 29;
    public static final int SIGPWR = 30;
    public static final int SIGSYS = 31;
    /* Not signals of this platform. */
    public static final int SIGEMT = 0;
    public static final int SIGLWP = 0;
    public static final int SIGWAITING = 0;
    public static final int SIGFREEZE = 0;
    public static final int SIGTHAW = 0;
    public static final int SIGCANCEL = 0;
    public static final int SIGLOST = 0;

    // The highest number a handler may claim.
    private static final int LAST = 64;

    private static final Object LOCK = new Object();
    // Made with the class, so that a start from any area can hand it to the server.
    private static final Runnable SERVE = new Runnable() {
        public void run() {
            serve();
        }
    };
    private static final AsyncEvent[] EVENTS = new AsyncEvent[LAST + 1];
    private static RealtimeThread server;

    static {
        init();
    }

    private POSIXSignalHandler() {
    }

    public static void addHandler(int signal, AsyncEventHandler handler) {
        if (handler != null) {
            change(signal, handler, true);
        } else {
            check(signal);
        }
    }

    public static void removeHandler(int signal, AsyncEventHandler handler) {
        check(signal);
        synchronized (LOCK) {
            AsyncEvent event = EVENTS[signal];
            if (event != null) {
                event.removeHandler(handler);
                updateClaim(signal, event);
            }
        }
    }

    /* Makes handler the signal's only handler; null removes them all. */
    public static void setHandler(int signal, AsyncEventHandler handler) {
        change(signal, handler, false);
    }

    private static void check(int signal) {
        if (getSystemSignal(signal) == 0) {
            throw new IllegalArgumentException("signal " + signal + " cannot be handled");
        }
    }

    private static void change(int signal, AsyncEventHandler handler, boolean add) {
        check(signal);
        synchronized (LOCK) {
            AsyncEvent event = EVENTS[signal];
            if (event == null) {
                event = new AsyncEvent();
                EVENTS[signal] = event;
            }
            if (add) {
                event.addHandler(handler);
            } else {
                event.setHandler(handler);
            }
            updateClaim(signal, event);
        }
    }

    // Claims the signal while its event has handlers; the server runs before the first claim.
    private static void updateClaim(int signal, AsyncEvent event) {
        if (!event.hasHandlers()) {
            unclaimSignal(signal);
            return;
        }
        if (server == null) {
            startServer();
        }
        HandleSignal(signal);
    }

    private static void startServer() {
        server = RealtimeThread.startServer("RealtimeSignals", SERVE);
    }

    /* Fires the event of every queued signal. A thread woken out of its wait may not block any
     * more: it hands the queue to a new server and ends. */
    private static void serve() {
        while (true) {
            for (int n; (n = getNextSignal()) != 0; ) {
                AsyncEvent event;
                synchronized (LOCK) {
                    event = EVENTS[n];
                }
                try {
                    if (event != null) {
                        event.fire();
                    }
                } catch (Throwable t) {
                    // A release that failed is the handler's; the server goes on.
                }
            }
            try {
                waitForSignal();
            } catch (BlockingIoInterruptedError e) {
                synchronized (LOCK) {
                    startServer();
                }
                return;
            }
        }
    }

    /* Empties the queue an earlier user left; 1. */
    private static native int init();

    /* Claims a signal the map allows; 1, or 0 for a refused one. */
    private static native int HandleSignal(int signal);

    private static native void unclaimSignal(int signal);

    /* Waits until a signal is queued: 1, or 0 with BlockingIoInterruptedError when the thread
     * may not block or was woken. */
    private static native int waitForSignal();

    /* The oldest queued signal, 0 when none. */
    private static native int getNextSignal();

    /* The platform's number of signal n, 0 when it cannot be handled. */
    private static native int getSystemSignal(int n);
}
