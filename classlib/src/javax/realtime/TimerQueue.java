/*
 * The expiry times of timers and Timed interruptions, earliest first, on the real-time clock.
 * One daemon real-time thread at the highest priority serves the queue and runs each expiry
 * outside the queue's lock. Entries are linked through their own fields, so queueing allocates
 * nothing; an entry made in scoped memory cannot be queued (IllegalAssignmentError).
 */
package javax.realtime;

import com.orvel.tarvosa.realtime.LowLevelRTSJ;

final class TimerQueue {

    abstract static class Entry {
        long when;
        private Entry next;
        private boolean queued;

        abstract void expire(long now);
    }

    private static final Object LOCK = new Object();
    // Made with the class, so that a start from any area can hand it to the server.
    private static final Runnable SERVE = new Runnable() {
        public void run() {
            serve();
        }
    };
    private static Entry head;
    private static RealtimeThread server;

    private TimerQueue() {
    }

    static long nowNanos() {
        return Clock.getRealtimeClock().getTime().toNanos();
    }

    /* Queues e for the time when (nanoseconds of the real-time clock), replacing its old time. */
    static void add(Entry e, long when) {
        synchronized (LOCK) {
            unlink(e);
            e.when = when;
            Entry previous = null;
            Entry at = head;
            while (at != null && at.when <= when) {
                previous = at;
                at = at.next;
            }
            e.next = at;
            if (previous == null) {
                head = e;
            } else {
                previous.next = e;
            }
            e.queued = true;
            if (server == null) {
                startServer();
            }
            LOCK.notifyAll();
        }
    }

    /* Takes e out of the queue; false when it was not queued. */
    static boolean remove(Entry e) {
        synchronized (LOCK) {
            return unlink(e);
        }
    }

    private static boolean unlink(Entry e) {
        if (!e.queued) {
            return false;
        }
        Entry previous = null;
        for (Entry at = head; at != e; at = at.next) {
            previous = at;
        }
        if (previous == null) {
            head = e.next;
        } else {
            previous.next = e.next;
        }
        e.next = null;
        e.queued = false;
        return true;
    }

    private static void startServer() {
        server = RealtimeThread.startServer("RealtimeTimer", SERVE);
    }

    private static void serve() {
        AbsoluteTime now = new AbsoluteTime();
        while (true) {
            Entry due = nextDue(now);
            try {
                due.expire(due.when);
            } catch (Throwable t) {
                // An expiry's failure is its own; the queue goes on.
            }
        }
    }

    // Waits for the head's time and takes it from the queue.
    private static Entry nextDue(AbsoluteTime now) {
        synchronized (LOCK) {
            while (true) {
                Clock clock = Clock.getRealtimeClock();
                long current = clock.getTime(now).toNanos();
                Entry first = head;
                if (first != null && first.when <= current) {
                    unlink(first);
                    return first;
                }
                try {
                    if (first == null) {
                        LOCK.wait();
                    } else {
                        LowLevelRTSJ.wait0(LOCK, clock,
                                first.when / HighResolutionTime.NANOS_PER_MILLI,
                                (int) (first.when % HighResolutionTime.NANOS_PER_MILLI), true);
                    }
                } catch (InterruptedException e) {
                    // The timer thread is never interrupted on purpose; look again.
                }
            }
        }
    }
}
