import com.orvel.tarvosa.lang.CpuTime;
import com.orvel.tarvosa.lang.Scheduler;
import javax.realtime.AbsoluteTime;
import javax.realtime.Clock;
import javax.realtime.HighResolutionTime;
import javax.realtime.ImmortalMemory;
import javax.realtime.HeapMemory;
import javax.realtime.MemoryAccessError;
import javax.realtime.MemoryArea;
import javax.realtime.MonitorControl;
import javax.realtime.NoHeapRealtimeThread;
import javax.realtime.PeriodicParameters;
import javax.realtime.PriorityCeilingEmulation;
import javax.realtime.PriorityInheritance;
import javax.realtime.PriorityParameters;
import javax.realtime.PriorityScheduler;
import javax.realtime.RealtimeThread;
import javax.realtime.RelativeTime;

// Real-time threads: the clock and time arithmetic, priorities above Thread's, preemption by a
// higher priority, priority ceilings, periodic releases, no-heap threads, the scheduler's
// controls and CPU time.
public class RealtimeThreads {
    static final int LOW = 12;
    static final int HIGH = 30;
    static final long MILLI = 1000000L;

    public static void main(String[] args) throws Exception {
        times();
        clock();
        priorities();
        preemption();
        ceilings();
        periodic();
        noHeap();
        schedulerControls();
    }

    static String show(HighResolutionTime t) {
        return t.getMilliseconds() + " ms " + t.getNanoseconds() + " ns";
    }

    static void times() {
        Object[][] sums = {
            {new AbsoluteTime(1, 999999), new RelativeTime(0, 1)},
            {new AbsoluteTime(5, 0), new RelativeTime(0, -1)},
            {new AbsoluteTime(0, 0), new RelativeTime(-1, 500000)},
            {new AbsoluteTime(-2, -999999), new RelativeTime(0, -2)},
        };
        for (Object[] s : sums) {
            AbsoluteTime a = (AbsoluteTime) s[0];
            RelativeTime r = (RelativeTime) s[1];
            System.out.println(show(a) + " + " + show(r) + " = " + show(a.add(r)));
        }
        AbsoluteTime later = new AbsoluteTime(10, 100);
        System.out.println("difference " + show(later.subtract(new AbsoluteTime(3, 200))));
        try {
            new AbsoluteTime(Long.MAX_VALUE, 0).add(new RelativeTime(1, 0));
            System.out.println("overflow passed");
        } catch (ArithmeticException e) {
            System.out.println("overflow: ArithmeticException");
        }
        System.out.println("order " + new RelativeTime(1, 5).compareTo(new RelativeTime(1, 6))
                + " " + new RelativeTime(2, 0).compareTo(new RelativeTime(1, 999999)));
    }

    static void clock() {
        Clock clock = Clock.getRealtimeClock();
        long wall = System.currentTimeMillis();
        AbsoluteTime first = clock.getTime();
        System.out.println("near wall time: " + (Math.abs(first.getMilliseconds() - wall) < 1000));
        boolean monotonic = true;
        AbsoluteTime previous = first;
        AbsoluteTime next = new AbsoluteTime();
        for (int i = 0; i < 1000; i++) {
            clock.getTime(next);
            monotonic &= next.compareTo(previous) >= 0;
            previous.set(next);
        }
        System.out.println("never goes back: " + monotonic);
        RelativeTime resolution = clock.getResolution();
        System.out.println("resolution within a millisecond: "
                + (resolution.getMilliseconds() == 0 && resolution.getNanoseconds() > 0
                        || resolution.getMilliseconds() == 1 && resolution.getNanoseconds() == 0));
        try {
            clock.setResolution(new RelativeTime(1, 0));
        } catch (UnsupportedOperationException e) {
            System.out.println("setResolution: " + e.getMessage());
        }
    }

    static void priorities() throws Exception {
        PriorityScheduler scheduler = PriorityScheduler.instance();
        System.out.println("real-time priorities " + scheduler.getMinPriority() + ".."
                + scheduler.getMaxPriority() + ", policy " + scheduler.getPolicyName());
        Thread plain = new Thread();
        for (int p : new int[] {0, 11}) {
            try {
                plain.setPriority(p);
                System.out.println("Thread.setPriority(" + p + ") passed");
            } catch (IllegalArgumentException e) {
                System.out.println("Thread.setPriority(" + p + "): IllegalArgumentException");
            }
        }
        for (int p : new int[] {0, scheduler.getMaxPriority() + 1}) {
            try {
                new PriorityParameters(LOW).setPriority(p);
                System.out.println("priority " + p + " passed");
            } catch (IllegalArgumentException e) {
                System.out.println("priority " + p + ": IllegalArgumentException");
            }
        }
        final int[] seen = new int[3];
        final PriorityParameters parameters = new PriorityParameters(HIGH);
        RealtimeThread t = new RealtimeThread(parameters, null, null, null, null, () -> {
            seen[0] = Thread.currentThread().getPriority();
            Thread child = new Thread();
            seen[1] = child.getPriority();
            parameters.setPriority(HIGH + 1);
            seen[2] = Thread.currentThread().getPriority();
        });
        System.out.println("before start " + t.getPriority());
        t.start();
        t.join();
        System.out.println("running " + seen[0] + ", its plain child " + seen[1]
                + ", after the parameters changed " + seen[2]);
    }

    static volatile int lowCount;
    static volatile boolean stop;

    // A high-priority thread that wakes takes the processor from a spinning lower one, and the
    // lower one gets none while the higher one spins.
    static void preemption() throws Exception {
        final boolean[] result = new boolean[2];
        RealtimeThread controller = new RealtimeThread(new PriorityParameters(HIGH), null, null,
                null, null, () -> {
            RealtimeThread low = new RealtimeThread(new PriorityParameters(LOW), null, null,
                    null, null, () -> {
                while (!stop) {
                    lowCount++;
                }
            });
            low.start();
            result[0] = lowCount == 0;
            try {
                Thread.sleep(20);
                int before = lowCount;
                long end = System.nanoTime() + 20 * MILLI;
                while (System.nanoTime() < end) {
                    // spin
                }
                result[1] = lowCount == before && before > 0;
                stop = true;
                low.join();
            } catch (InterruptedException e) {
                throw new RuntimeException(e);
            }
        });
        controller.start();
        controller.join();
        System.out.println("lower thread waits for the start: " + result[0]);
        System.out.println("lower thread ran in the sleep, not in the spin: " + result[1]);
    }

    static void ceilings() throws Exception {
        final Object monitor = new Object();
        MonitorControl.setMonitorControl(monitor, PriorityCeilingEmulation.instance(20));
        System.out.println("ceiling " + ((PriorityCeilingEmulation) MonitorControl
                .getMonitorControl(monitor)).getCeiling());
        for (int p : new int[] {15, 20, 25}) {
            RealtimeThread t = new RealtimeThread(new PriorityParameters(p), null, null, null,
                    null, () -> {
                try {
                    synchronized (monitor) {
                        System.out.println("priority " + p + " entered");
                    }
                } catch (IllegalMonitorStateException e) {
                    System.out.println("priority " + p + ": " + e.getMessage());
                }
            });
            t.start();
            t.join();
        }
        synchronized (monitor) {
            try {
                MonitorControl.setMonitorControl(monitor, PriorityCeilingEmulation.instance(30));
            } catch (IllegalMonitorStateException e) {
                System.out.println("policy of a held monitor: " + e.getMessage());
            }
        }
        try {
            PriorityCeilingEmulation.instance(PriorityScheduler.instance().getMaxPriority() + 1);
        } catch (IllegalArgumentException e) {
            System.out.println("ceiling above the highest priority: IllegalArgumentException");
        }
        int top = PriorityScheduler.instance().getMaxPriority();
        MonitorControl.setMonitorControl(PriorityCeilingEmulation.instance(top));
        Object made = new Object();
        MonitorControl.setMonitorControl(PriorityInheritance.instance());
        System.out.println("default policy reaches new objects: "
                + (((PriorityCeilingEmulation) MonitorControl.getMonitorControl(made))
                        .getCeiling() == top)
                + ", and back: " + (MonitorControl.getMonitorControl(new Object())
                        instanceof PriorityInheritance));
    }

    // Release k comes at start + k * period, never earlier; a release that overran its
    // deadline answers false, and the thread gets back onto its period.
    static void periodic() throws Exception {
        final long period = 10 * MILLI;
        final String[] result = new String[1];
        RealtimeThread t = new RealtimeThread(new PriorityParameters(HIGH),
                new PeriodicParameters(new RelativeTime(10, 0), new RelativeTime(10, 0)), null,
                null, null, null) {
            public void run() {
                // The first release comes a period after the start, which follows created.
                boolean early = nanos() < created + period;
                for (int k = 1; k <= 5; k++) {
                    waitForNextPeriod();
                    early |= nanos() < created + (k + 1) * period;
                }
                long spinEnd = nanos() + 2 * period + period / 2;
                while (nanos() < spinEnd) {
                    // overrun the deadline
                }
                boolean late = !waitForNextPeriod();
                int calls = 0;
                boolean onTime = false;
                while (!onTime && calls++ < 10) {
                    onTime = waitForNextPeriod();
                }
                result[0] = "early " + early + ", late answers false " + late
                        + ", back on period " + onTime;
            }
        };
        created = nanos();
        t.start();
        t.join();
        System.out.println("periodic: " + result[0]);
        try {
            t.waitForNextPeriod();
        } catch (IllegalThreadStateException e) {
            System.out.println("another thread's period: IllegalThreadStateException");
        }
        // An interrupt does not end waitForNextPeriod's wait; it stays for later.
        final boolean[] kept = new boolean[2];
        RealtimeThread slow = new RealtimeThread(new PriorityParameters(HIGH),
                new PeriodicParameters(null, new RelativeTime(200, 0)), null, null, null, null) {
            public void run() {
                long before = nanos();
                waitForNextPeriod();
                kept[0] = nanos() - before >= 100 * MILLI;
                kept[1] = Thread.interrupted();
            }
        };
        slow.start();
        Thread.sleep(20);
        slow.interrupt();
        slow.join();
        System.out.println("interrupted period: waited on " + kept[0] + ", interrupt kept "
                + kept[1]);
        RealtimeThread once = new RealtimeThread(null, null, null, null, null, () -> {
            try {
                RealtimeThread.currentRealtimeThread().waitForNextPeriod();
            } catch (IllegalThreadStateException e) {
                System.out.println("not periodic: " + e.getMessage());
            }
        });
        once.start();
        once.join();
    }

    static volatile long created;

    static long nanos() {
        AbsoluteTime now = Clock.getRealtimeClock().getTime();
        return now.getMilliseconds() * MILLI + now.getNanoseconds();
    }

    static Object heapObject = new Object();
    static Throwable noHeapLoad;
    static boolean allocatedInImmortal;
    static NoHeapRealtimeThread noHeapThread;

    static final class NoHeapBody extends NoHeapRealtimeThread {
        NoHeapBody() {
            super(new PriorityParameters(HIGH), ImmortalMemory.instance());
        }

        public void run() {
            allocatedInImmortal = MemoryArea.getMemoryArea(new int[4])
                    == ImmortalMemory.instance();
            try {
                Object o = heapObject;
                noHeapLoad = null;
            } catch (MemoryAccessError e) {
                noHeapLoad = e;
            }
        }
    }

    static void noHeap() throws Exception {
        try {
            new NoHeapRealtimeThread(new PriorityParameters(HIGH), HeapMemory.instance());
        } catch (IllegalArgumentException e) {
            System.out.println("heap area: " + e.getMessage());
        }
        try {
            new NoHeapBody();
        } catch (IllegalArgumentException e) {
            System.out.println("made in the heap: " + e.getMessage());
        }
        ImmortalMemory.instance().enter(() -> noHeapThread = new NoHeapBody());
        noHeapThread.start();
        noHeapThread.join();
        System.out.println("no-heap thread allocates in immortal memory: " + allocatedInImmortal);
        System.out.println("no-heap thread loads a heap reference: " + noHeapLoad);
    }

    static void schedulerControls() {
        int limit = Scheduler.getMaxNonStrictPriority();
        System.out.println("aging limit query changes nothing: "
                + (Scheduler.setMaxNonStrictPriority(-1) == limit
                        && Scheduler.getMaxNonStrictPriority() == limit));
        int old = Scheduler.setMaxNonStrictPriority(8);
        System.out.println("aging limit now " + Scheduler.getMaxNonStrictPriority());
        Scheduler.setMaxNonStrictPriority(old);
        Runnable[] refused = {
            () -> Scheduler.setMaxIgnorePriority(-2),
            () -> Scheduler.microAdjustPriority(Thread.currentThread(), 2),
            () -> Scheduler.microAdjustPriority(null, 0),
        };
        for (Runnable r : refused) {
            try {
                r.run();
            } catch (InternalError e) {
                System.out.println("InternalError: " + e.getMessage());
            }
        }
        System.out.println("unstarted thread's adjustment "
                + Integer.toHexString(Scheduler.microAdjustPriority(new Thread(), 1)));
        int before = Scheduler.microAdjustPriority(Thread.currentThread(), 1);
        System.out.println("adjustment " + before + " then "
                + Scheduler.microAdjustPriority(Thread.currentThread(), 0));
        RelativeTime cpu = CpuTime.getCurrentThreadCpuTime();
        System.out.println("CPU time of the running thread: "
                + (cpu != null && (cpu.getMilliseconds() > 0 || cpu.getNanoseconds() > 0)));
        System.out.println("CPU time of an unstarted thread: "
                + CpuTime.getThreadCpuTime(new Thread()));
    }
}
