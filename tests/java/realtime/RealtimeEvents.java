import java.util.BitSet;
import javax.realtime.AbsoluteTime;
import javax.realtime.Affinity;
import javax.realtime.AperiodicParameters;
import javax.realtime.AsyncEvent;
import javax.realtime.AsyncEventHandler;
import javax.realtime.AsynchronouslyInterruptedException;
import javax.realtime.BoundAsyncEventHandler;
import javax.realtime.Clock;
import javax.realtime.ImmortalMemory;
import javax.realtime.Interruptible;
import javax.realtime.LTMemory;
import javax.realtime.MemoryAccessError;
import javax.realtime.MemoryArea;
import javax.realtime.OneShotTimer;
import javax.realtime.PeriodicParameters;
import javax.realtime.PeriodicTimer;
import javax.realtime.PriorityParameters;
import javax.realtime.PriorityScheduler;
import javax.realtime.RealtimeThread;
import javax.realtime.ReleaseParameters;
import javax.realtime.RelativeTime;
import javax.realtime.SporadicParameters;
import javax.realtime.Timed;
import javax.realtime.UnknownHappeningException;

// Asynchronous interruption with its deferral rules and Timed, events and handlers with their
// arrival queues and interarrival times, one-shot and periodic timers, deadline-miss handlers and
// descheduling, and processor affinity.
public class RealtimeEvents {
    static final int LOW = 12;
    static final int HIGH = 30;
    static final long MILLI = 1000000L;
    static final int ITERATIONS = 1000;

    public static void main(String[] args) throws Exception {
        inRealtimeThread(HIGH, RealtimeEvents::interruptions);
        inRealtimeThread(HIGH, RealtimeEvents::timed);
        inRealtimeThread(HIGH, RealtimeEvents::events);
        inRealtimeThread(HIGH, RealtimeEvents::arrivals);
        timers();
        inRealtimeThread(HIGH, RealtimeEvents::periodicMisses);
        affinity();
        areaAfterFailedResolution();
    }

    interface Body {
        void run() throws Exception;
    }

    static void inRealtimeThread(int priority, Body body) throws Exception {
        RealtimeThread t = new RealtimeThread(new PriorityParameters(priority), null, null, null,
                null, () -> {
            try {
                body.run();
            } catch (Exception e) {
                throw new RuntimeException(e);
            }
        });
        t.start();
        t.join();
    }

    static volatile int counted;
    static final Object LOCK = new Object();

    // Each step counts; a pending interruption is thrown at the first check point (a taken
    // branch, a call or a return) in interruptible code outside synchronized code.
    static void steps() {
        for (int i = 0; i < ITERATIONS; i++) {
            counted++;
        }
    }

    static synchronized void synchronizedSteps(AsynchronouslyInterruptedException aie)
            throws AsynchronouslyInterruptedException {
        aie.fire();
        for (int i = 0; i < ITERATIONS; i++) {
            counted++;
        }
    }

    static void plainSteps(AsynchronouslyInterruptedException aie) {
        aie.fire();
        steps();
    }

    static void interruptibleSteps(AsynchronouslyInterruptedException aie)
            throws AsynchronouslyInterruptedException {
        aie.fire();
        for (int i = 0; i < ITERATIONS; i++) {
            counted++;
        }
    }

    static void spin() throws AsynchronouslyInterruptedException {
        while (true) {
            counted++;
        }
    }

    // The logic of one doInterruptible: whether its interruptAction ran.
    abstract static class Case implements Interruptible {
        final String name;
        boolean action;

        Case(String name) {
            this.name = name;
        }

        public void interruptAction(AsynchronouslyInterruptedException e) {
            action = true;
        }
    }

    // Where an interruption the logic fires itself lands: the steps that ran before it.
    static void interruptions() {
        Case[] cases = {
            new Case("synchronized block") {
                public void run(AsynchronouslyInterruptedException aie)
                        throws AsynchronouslyInterruptedException {
                    synchronized (LOCK) {
                        aie.fire();
                        for (int i = 0; i < ITERATIONS; i++) {
                            counted++;
                        }
                    }
                    spin();
                }
            },
            new Case("synchronized method") {
                public void run(AsynchronouslyInterruptedException aie)
                        throws AsynchronouslyInterruptedException {
                    synchronizedSteps(aie);
                    spin();
                }
            },
            new Case("method without the throws clause") {
                public void run(AsynchronouslyInterruptedException aie)
                        throws AsynchronouslyInterruptedException {
                    plainSteps(aie);
                    spin();
                }
            },
            new Case("interruptible method") {
                public void run(AsynchronouslyInterruptedException aie)
                        throws AsynchronouslyInterruptedException {
                    interruptibleSteps(aie);
                    spin();
                }
            },
            new Case("disabled until enabled") {
                public void run(AsynchronouslyInterruptedException aie)
                        throws AsynchronouslyInterruptedException {
                    aie.disable();
                    if (aie.fire()) {
                        return;
                    }
                    for (int i = 0; i < ITERATIONS; i++) {
                        counted++;
                    }
                    aie.enable();
                    spin();
                }
            },
            new Case("cleared") {
                public void run(AsynchronouslyInterruptedException aie)
                        throws AsynchronouslyInterruptedException {
                    synchronized (LOCK) {
                        aie.fire();
                        if (aie.clear()) {
                            steps();
                        }
                    }
                }
            },
        };
        for (Case c : cases) {
            AsynchronouslyInterruptedException aie = new AsynchronouslyInterruptedException();
            counted = 0;
            boolean done = aie.doInterruptible(c);
            System.out.println(c.name + ": steps " + counted + ", interrupted " + c.action
                    + ", answer " + done);
        }
        AsynchronouslyInterruptedException idle = new AsynchronouslyInterruptedException();
        System.out.println("fire without doInterruptible: " + idle.fire());

        // An outer interruption passes through an inner doInterruptible.
        AsynchronouslyInterruptedException outer = new AsynchronouslyInterruptedException();
        AsynchronouslyInterruptedException inner = new AsynchronouslyInterruptedException();
        Case innerCase = new Case("inner") {
            public void run(AsynchronouslyInterruptedException aie)
                    throws AsynchronouslyInterruptedException {
                outer.fire();
                inner.fire();
                spin();
            }
        };
        final boolean[] innerReturned = new boolean[1];
        Case outerCase = new Case("outer") {
            public void run(AsynchronouslyInterruptedException aie)
                    throws AsynchronouslyInterruptedException {
                inner.doInterruptible(innerCase);
                innerReturned[0] = true;
            }
        };
        outer.doInterruptible(outerCase);
        System.out.println("nested: outer interrupted " + outerCase.action + ", inner interrupted "
                + innerCase.action + ", inner returned " + innerReturned[0]);
        try {
            new AsynchronouslyInterruptedException().doInterruptible(null);
        } catch (IllegalArgumentException e) {
            System.out.println("no logic: IllegalArgumentException");
        }
    }

    static long now() {
        return System.nanoTime();
    }

    static void timed() throws Exception {
        Object[][] table = {
            // time, what the logic does
            {new RelativeTime(30, 0), "spins"},
            {new RelativeTime(30, 0), "sleeps"},
            {new RelativeTime(10000, 0), "returns"},
        };
        for (Object[] row : table) {
            RelativeTime time = (RelativeTime) row[0];
            String logic = (String) row[1];
            Case c = new Case("timed") {
                public void run(AsynchronouslyInterruptedException aie)
                        throws AsynchronouslyInterruptedException {
                    if (logic.equals("spins")) {
                        spin();
                    } else if (logic.equals("sleeps")) {
                        try {
                            Thread.sleep(10000);
                        } catch (AsynchronouslyInterruptedException e) {
                            throw e;
                        } catch (InterruptedException e) {
                            counted = -1;
                        }
                    }
                }
            };
            long start = now();
            counted = 0;
            boolean done = new Timed(time).doInterruptible(c);
            long took = (now() - start) / MILLI;
            System.out.println("timed " + time.getMilliseconds() + " ms, logic " + logic
                    + ": answer " + done + ", interrupted " + c.action + ", not early "
                    + (!c.action || took >= time.getMilliseconds()) + ", quick "
                    + (took < 5000) + ", plain interrupt " + (counted == -1));
        }
        // A Timed whose logic returned leaves nothing behind: the spin below runs its course.
        Timed shortTime = new Timed(new RelativeTime(5, 0));
        shortTime.doInterruptible(new Case("quick") {
            public void run(AsynchronouslyInterruptedException aie) {
            }
        });
        Case after = new Case("after") {
            public void run(AsynchronouslyInterruptedException aie)
                    throws AsynchronouslyInterruptedException {
                long end = now() + 20 * MILLI;
                while (now() < end) {
                    counted++;
                }
            }
        };
        new AsynchronouslyInterruptedException().doInterruptible(after);
        System.out.println("expired Timed after its call: interrupted " + after.action);
        // An absolute time already passed interrupts at once.
        Case passed = new Case("passed") {
            public void run(AsynchronouslyInterruptedException aie)
                    throws AsynchronouslyInterruptedException {
                spin();
            }
        };
        AbsoluteTime past = Clock.getRealtimeClock().getTime().subtract(new RelativeTime(1, 0));
        new Timed(past).doInterruptible(passed);
        System.out.println("absolute time passed: interrupted " + passed.action);
    }

    static volatile Object heapObject;
    static volatile int noHeapRuns;
    static volatile boolean noHeapLoad;

    static class Counter extends AsyncEventHandler {
        volatile int handled;
        volatile int cleared;
        final boolean clears;

        final long[] starts = new long[8];

        Counter(int priority, boolean clears) {
            this(priority, clears, null);
        }

        Counter(int priority, boolean clears, ReleaseParameters release) {
            super(new PriorityParameters(priority), release, null, null, null, null);
            this.clears = clears;
        }

        public void handleAsyncEvent() {
            if (handled < starts.length) {
                starts[handled] = System.nanoTime();
            }
            handled++;
            if (clears) {
                cleared += getAndClearPendingFireCount();
            }
        }
    }

    static void waitFor(Counter c, int handled) throws InterruptedException {
        for (int i = 0; i < 500 && c.handled < handled; i++) {
            Thread.sleep(2);
        }
    }

    // A burst of five releases from a thread above the handler: the arrival queue of two and the
    // minimum interarrival time (1 s, longer than the burst) with each behaviour. Saved sporadic
    // releases start no sooner than 20 ms apart.
    static void arrivals() throws Exception {
        String[] behaviors = {"EXCEPT", "IGNORE", "REPLACE", "SAVE"};
        for (int sporadic = 0; sporadic < 2; sporadic++) {
            for (String behavior : behaviors) {
                AperiodicParameters release;
                if (sporadic == 0) {
                    release = new AperiodicParameters();
                    release.setInitialArrivalTimeQueueLength(2);
                    release.setArrivalTimeQueueOverflowBehavior(behavior);
                } else {
                    SporadicParameters p = new SporadicParameters(
                            new RelativeTime(behavior.equals("SAVE") ? 20 : 1000, 0));
                    p.setMitViolationBehavior(behavior);
                    release = p;
                }
                AsyncEvent event = new AsyncEvent();
                Counter c = new Counter(LOW, false, release);
                event.addHandler(c);
                StringBuilder outcomes = new StringBuilder();
                for (int i = 0; i < 5; i++) {
                    try {
                        event.fire();
                        outcomes.append(" fired");
                    } catch (RuntimeException e) {
                        outcomes.append(' ').append(e.getClass().getSimpleName());
                    }
                }
                int expected = behavior.equals("SAVE") ? 5 : sporadic == 0 ? 2 : 1;
                waitFor(c, expected);
                Thread.sleep(20);
                long closest = Long.MAX_VALUE;
                for (int i = 1; i < Math.min(c.handled, c.starts.length); i++) {
                    closest = Math.min(closest, c.starts[i] - c.starts[i - 1]);
                }
                System.out.println((sporadic == 0 ? "arrival queue " : "interarrival ") + behavior
                        + ":" + outcomes + "; handled " + c.handled
                        + (sporadic == 1 && c.handled > 1
                                ? "; starts 20 ms apart: " + (closest >= 20 * MILLI) : ""));
            }
        }
        String[] refused = {"queue behavior", "queue length", "violation behavior", "interval"};
        for (String what : refused) {
            try {
                SporadicParameters p = new SporadicParameters(new RelativeTime(1, 0));
                switch (what) {
                    case "queue behavior": p.setArrivalTimeQueueOverflowBehavior("DROP"); break;
                    case "queue length": p.setInitialArrivalTimeQueueLength(-1); break;
                    case "violation behavior": p.setMitViolationBehavior(null); break;
                    default: p.setMinimumInterarrival(new RelativeTime(0, 0)); break;
                }
                System.out.println(what + " accepted");
            } catch (IllegalArgumentException e) {
                System.out.println(what + " refused: " + e.getMessage());
            }
        }
    }

    static void events() throws Exception {
        AsyncEvent event = new AsyncEvent();
        Counter high = new Counter(HIGH + 1, false);
        Counter low = new Counter(LOW, false);
        event.addHandler(high);
        event.addHandler(low);
        event.addHandler(high);
        for (int i = 0; i < 3; i++) {
            event.fire();
        }
        int lowAtOnce = low.handled;
        waitFor(high, 3);
        waitFor(low, 3);
        System.out.println("lower handler waits for the firing thread: " + (lowAtOnce == 0)
                + ", releases handled " + high.handled + " " + low.handled);
        event.removeHandler(high);
        System.out.println("handled by: " + event.handledBy(high) + " " + event.handledBy(low));

        Counter clearing = new Counter(LOW, true);
        event.setHandler(clearing);
        for (int i = 0; i < 5; i++) {
            event.fire();
        }
        waitFor(clearing, 1);
        Thread.sleep(10);
        System.out.println("releases taken at once: handled " + clearing.handled + ", cleared "
                + clearing.cleared);

        final int[] bound = new int[1];
        BoundAsyncEventHandler boundHandler = new BoundAsyncEventHandler() {
            public void handleAsyncEvent() {
                bound[0]++;
            }
        };
        PriorityScheduler.instance().fireSchedulable(boundHandler);
        for (int i = 0; i < 500 && bound[0] == 0; i++) {
            Thread.sleep(2);
        }
        System.out.println("bound handler fired through the scheduler: " + bound[0]);
        // A handler whose releases fail goes on serving; a no-heap handler runs in immortal
        // memory and cannot load a heap reference.
        Counter failing = new Counter(LOW, false) {
            public void handleAsyncEvent() {
                super.handleAsyncEvent();
                throw new IllegalStateException("release " + handled + " failed");
            }
        };
        AsyncEvent failures = new AsyncEvent();
        failures.addHandler(failing);
        failures.fire();
        failures.fire();
        waitFor(failing, 2);
        heapObject = new Object();
        ImmortalMemory.instance().enter(new Runnable() {
            public void run() {
                failures.setHandler(new AsyncEventHandler(new PriorityParameters(LOW), null,
                        null, ImmortalMemory.instance(), null, true, new Runnable() {
                    public void run() {
                        noHeapRuns++;
                        try {
                            Object o = heapObject;
                            noHeapLoad = o == null;
                        } catch (MemoryAccessError e) {
                            noHeapLoad = true;
                        }
                        throw new IllegalStateException();
                    }
                }));
            }
        });
        failures.fire();
        failures.fire();
        for (int i = 0; i < 500 && noHeapRuns < 2; i++) {
            Thread.sleep(2);
        }
        System.out.println("failing handler served " + failing.handled + " releases, no-heap one "
                + noHeapRuns + ", its heap load refused " + noHeapLoad);
        try {
            event.bindTo("power failure");
        } catch (UnknownHappeningException e) {
            System.out.println("bindTo: UnknownHappeningException " + e.getMessage());
        }
    }

    static void timers() throws Exception {
        final int n = 5;
        final long interval = 10;
        final long[] times = new long[n];
        final PeriodicTimer[] timer = new PeriodicTimer[1];
        Counter periodic = new Counter(HIGH, false) {
            public void handleAsyncEvent() {
                if (handled < n) {
                    times[handled] = now();
                }
                super.handleAsyncEvent();
                if (handled == n) {
                    timer[0].stop();
                }
            }
        };
        long start = now();
        timer[0] = new PeriodicTimer(null, new RelativeTime(interval, 0), periodic);
        timer[0].start();
        waitFor(periodic, n);
        Thread.sleep(3 * interval);
        boolean early = false;
        for (int k = 0; k < n; k++) {
            early |= times[k] - start < k * interval * MILLI;
        }
        System.out.println("periodic timer: " + periodic.handled + " firings, none early "
                + !early + ", running " + timer[0].isRunning());

        Counter once = new Counter(HIGH, false);
        OneShotTimer oneShot = new OneShotTimer(new RelativeTime(20, 0), once);
        long armed = now();
        oneShot.start();
        AbsoluteTime fireTime = oneShot.getFireTime();
        waitFor(once, 1);
        long took = (now() - armed) / MILLI;
        Thread.sleep(30);
        System.out.println("one-shot timer: " + once.handled + " firing, not early "
                + (took >= 20) + ", fire time ahead " + (fireTime.getMilliseconds() > 0)
                + ", running " + oneShot.isRunning());

        Counter disabled = new Counter(HIGH, false);
        OneShotTimer quiet = new OneShotTimer(new RelativeTime(5, 0), disabled);
        quiet.start(true);
        Thread.sleep(30);
        System.out.println("disabled timer fired " + disabled.handled);
        // Far enough ahead that the first start is still pending at the second on a loaded machine.
        OneShotTimer idle = new OneShotTimer(new RelativeTime(60000, 0), disabled);
        String[] misuse = {"start twice", "after destroy"};
        for (String m : misuse) {
            try {
                if (m.equals("start twice")) {
                    idle.start();
                    idle.start();
                } else {
                    quiet.destroy();
                    quiet.start();
                }
                System.out.println(m + " passed");
            } catch (IllegalStateException e) {
                System.out.println(m + ": IllegalStateException " + e.getMessage());
            }
        }
        idle.destroy();
        try {
            new OneShotTimer(new RelativeTime(-1, 0), once);
        } catch (IllegalArgumentException e) {
            System.out.println("negative time: IllegalArgumentException");
        }
    }

    // A release that overran its deadline releases the miss handler and waits for
    // schedulePeriodic; a descheduled thread waits the same way.
    static void periodicMisses() throws Exception {
        final RealtimeThread[] periodic = new RealtimeThread[1];
        final Counter miss = new Counter(HIGH + 1, false) {
            public void handleAsyncEvent() {
                super.handleAsyncEvent();
                periodic[0].schedulePeriodic();
            }
        };
        final boolean[] answers = new boolean[2];
        final long[] held = new long[1];
        // A period long enough that a loaded machine does not miss the releases after the first.
        PeriodicParameters release = new PeriodicParameters(null, new RelativeTime(100, 0), null,
                null, null, miss);
        periodic[0] = new RealtimeThread(new PriorityParameters(HIGH - 1), release, null, null,
                null, () -> {
            RealtimeThread self = RealtimeThread.currentRealtimeThread();
            long end = now() + 250 * MILLI;
            while (now() < end) {
                counted++;
            }
            answers[0] = self.waitForNextPeriod();
            for (int calls = 0; !answers[1] && calls < 10; calls++) {
                answers[1] = self.waitForNextPeriod();
            }
            self.deschedulePeriodic();
            holding = true;
            long before = now();
            self.waitForNextPeriod();
            held[0] = (now() - before) / MILLI;
        });
        periodic[0].start();
        for (int i = 0; i < 5000 && !holding; i++) {
            Thread.sleep(2);
        }
        Thread.sleep(100);
        periodic[0].schedulePeriodic();
        periodic[0].join();
        System.out.println("missed release: handler ran " + (miss.handled > 0) + ", answer "
                + answers[0] + ", back on period " + answers[1]);
        System.out.println("descheduled: held until scheduled " + (held[0] >= 50));
    }

    static volatile boolean holding;

    static void affinity() throws Exception {
        BitSet available = Affinity.getAvailableProcessors();
        Affinity[] predefined = Affinity.getPredefinedAffinities();
        System.out.println("processors available: " + !available.isEmpty()
                + ", predefined sets within them: " + within(predefined, available));
        final int[] where = new int[1];
        RealtimeThread t = new RealtimeThread(new PriorityParameters(LOW), null, null, null,
                null, () -> where[0] = Affinity.getCurrentProcessor());
        Affinity.set(predefined[0], t);
        t.start();
        t.join();
        System.out.println("runs on a processor of its set: "
                + predefined[0].getProcessors().get(where[0]));
        BitSet outside = new BitSet();
        outside.set(available.length() + 64);
        Object[][] refused = {
            {"empty set", new BitSet()},
            {"unavailable processor", outside},
        };
        for (Object[] r : refused) {
            try {
                Affinity.generate((BitSet) r[1]);
                System.out.println(r[0] + " passed");
            } catch (IllegalArgumentException e) {
                System.out.println(r[0] + ": IllegalArgumentException");
            }
        }
    }

    static boolean within(Affinity[] sets, BitSet available) {
        boolean ok = sets.length > 0;
        for (Affinity a : sets) {
            BitSet p = a.getProcessors();
            p.andNot(available);
            ok &= p.isEmpty() && a.getProcessorCount() > 0;
        }
        return ok;
    }

    // Holder is defined by a loader that refuses to load Missing, the class Holder makes.
    public static class Holder implements Runnable {
        public void run() {
            new Missing();
        }
    }

    static class Missing {
    }

    static class RefusingLoader extends ClassLoader {
        RefusingLoader() {
            super(RealtimeEvents.class.getClassLoader());
        }

        protected Class<?> loadClass(String name, boolean resolve)
                throws ClassNotFoundException {
            if (name.equals("RealtimeEvents$Missing")) {
                throw new IllegalStateException("refused " + name);
            }
            if (!name.equals("RealtimeEvents$Holder")) {
                return super.loadClass(name, resolve);
            }
            try (java.io.InputStream in =
                    getParent().getResourceAsStream("RealtimeEvents$Holder.class")) {
                byte[] bytes = new byte[8192];
                int n = 0;
                for (int r; (r = in.read(bytes, n, bytes.length - n)) > 0;) {
                    n += r;
                }
                return defineClass(name, bytes, 0, n);
            } catch (java.io.IOException e) {
                throw new ClassNotFoundException(name, e);
            }
        }
    }

    // A class resolution that fails with the loader's exception inside a scope leaves the scope
    // the current area.
    static void areaAfterFailedResolution() throws Exception {
        final Runnable make =
                (Runnable) new RefusingLoader().loadClass("RealtimeEvents$Holder").newInstance();
        final LTMemory scope = new LTMemory(16384);
        final boolean[] seen = new boolean[2];
        scope.enter(() -> {
            Throwable failure = null;
            try {
                make.run();
            } catch (Throwable e) {
                failure = e;
            }
            seen[0] = failure instanceof IllegalStateException
                    && failure.getMessage().equals("refused RealtimeEvents$Missing");
            seen[1] = MemoryArea.getMemoryArea(new Object()) == scope;
        });
        System.out.println("failed resolution throws the loader's exception: " + seen[0]
                + "; allocates in the scope after: " + seen[1]);
    }
}
