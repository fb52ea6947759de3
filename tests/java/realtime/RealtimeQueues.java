import javax.realtime.GarbageCollector;
import javax.realtime.IllegalAssignmentError;
import javax.realtime.ImmortalMemory;
import javax.realtime.LTMemory;
import javax.realtime.MonitorControl;
import javax.realtime.PriorityInheritance;
import javax.realtime.PriorityParameters;
import javax.realtime.PriorityScheduler;
import javax.realtime.RawMemoryAccess;
import javax.realtime.RealtimeSecurity;
import javax.realtime.RealtimeSystem;
import javax.realtime.RealtimeThread;
import javax.realtime.RelativeTime;
import javax.realtime.Scheduler;
import javax.realtime.WaitFreeDequeue;
import javax.realtime.WaitFreeReadQueue;
import javax.realtime.WaitFreeWriteQueue;

// The wait-free queues: full and empty queues, refused arguments, a writer and a reader of two
// priorities passing elements in order with the blocking side woken; then the system queries.
public class RealtimeQueues {
    static final int LOW = 12;
    static final int HIGH = 30;
    static final int PASSED = 2000;

    public static void main(String[] args) throws Exception {
        fullAndEmpty();
        refusals();
        nonBlockingWriterToBlockingReader();
        blockingWriterToNonBlockingReader();
        interruptedReader();
        system();
    }

    static void fullAndEmpty() throws Exception {
        WaitFreeWriteQueue w = new WaitFreeWriteQueue(3, ImmortalMemory.instance());
        StringBuilder s = new StringBuilder("write queue:");
        for (String e : new String[] {"a", "b", "c", "d"}) {
            s.append(' ').append(e).append('=').append(w.write(e));
        }
        s.append(" full=").append(w.isFull()).append(" size=").append(w.size());
        s.append(" force e=").append(w.force("e"));
        s.append(" read=").append(w.read()).append(w.read()).append(w.read());
        s.append(" empty=").append(w.isEmpty());
        s.append(" force f on empty=").append(w.force("f")).append(" size=").append(w.size());
        w.clear();
        s.append(" cleared size=").append(w.size());
        System.out.println(s);

        WaitFreeReadQueue r = new WaitFreeReadQueue(2, false);
        s = new StringBuilder("read queue: empty read=").append(r.read());
        r.write("x");
        r.write("y");
        s.append(" full=").append(r.isFull()).append(" read=").append(r.read()).append(r.read());
        s.append(r.read()).append(" empty=").append(r.isEmpty());
        System.out.println(s);

        WaitFreeDequeue d = new WaitFreeDequeue(null, null, 2, null);
        s = new StringBuilder("dequeue:");
        s.append(" nonBlockingWrite=").append(d.nonBlockingWrite("p"));
        s.append(d.nonBlockingWrite("q")).append(d.nonBlockingWrite("r"));
        s.append(" force=").append(d.force("s"));
        s.append(" blockingRead=").append(d.blockingRead()).append(d.blockingRead());
        s.append(" blockingWrite=").append(d.blockingWrite("t"));
        s.append(" nonBlockingRead=").append(d.nonBlockingRead()).append(d.nonBlockingRead());
        System.out.println(s);
    }

    interface Step {
        void run() throws Exception;
    }

    static void refusals() {
        Runnable plain = () -> { };
        Object[][] cases = {
            {"maximum 0", (Step) () -> new WaitFreeWriteQueue(0)},
            {"maximum -1", (Step) () -> new WaitFreeReadQueue(-1, true)},
            {"plain writer", (Step) () -> new WaitFreeWriteQueue(plain, null, 4, null)},
            {"plain reader", (Step) () -> new WaitFreeDequeue(null, plain, 4, null)},
            {"null write", (Step) () -> new WaitFreeWriteQueue(4).write(null)},
            {"null force", (Step) () -> new WaitFreeWriteQueue(4).force(null)},
            {"null blocking write", (Step) () -> new WaitFreeReadQueue(4, true).write(null)},
        };
        for (Object[] c : cases) {
            String outcome = "accepted";
            try {
                ((Step) c[1]).run();
            } catch (Exception e) {
                outcome = e.getClass().getSimpleName();
            }
            System.out.println("refused " + c[0] + ": " + outcome);
        }
        new WaitFreeWriteQueue(Thread.currentThread(), new RealtimeThread(), 1, null);

        // An element made in a scope cannot go into a queue outliving it; the queue stays empty.
        final WaitFreeWriteQueue heapQueue = new WaitFreeWriteQueue(2);
        final boolean[] refused = new boolean[1];
        new LTMemory(4096).enter(() -> {
            try {
                heapQueue.write(new Object());
            } catch (IllegalAssignmentError e) {
                refused[0] = true;
            }
        });
        System.out.println("scoped element into a heap queue refused: " + refused[0]
                + "; size after " + heapQueue.size());
    }

    static RealtimeThread thread(int priority, Step body, String[] failure) {
        return new RealtimeThread(new PriorityParameters(priority), null, null, null, null,
                () -> {
            try {
                body.run();
            } catch (Exception e) {
                failure[0] = e.toString();
            }
        });
    }

    // Runs both to their end: whether every element came in order.
    static String pass(RealtimeThread reader, RealtimeThread writer, String[] failure)
            throws InterruptedException {
        reader.start();
        writer.start();
        writer.join();
        reader.join();
        return PASSED + " in order: " + (failure[0] == null ? "yes" : failure[0]);
    }

    // A high writer that never blocks fills the queue and sleeps; the low reader waits in read
    // and is woken by each write.
    static void nonBlockingWriterToBlockingReader() throws Exception {
        final WaitFreeWriteQueue q = new WaitFreeWriteQueue(8);
        final String[] failure = new String[1];
        final int[] dropped = new int[1];
        RealtimeThread reader = thread(LOW, () -> {
            for (int i = 0; i < PASSED; i++) {
                Object e = q.read();
                if (!Integer.valueOf(i).equals(e)) {
                    throw new IllegalStateException("read " + e + " for " + i);
                }
            }
        }, failure);
        RealtimeThread writer = thread(HIGH, () -> {
            for (int i = 0; i < PASSED; i++) {
                while (!q.write(i)) {
                    dropped[0]++;
                    RealtimeThread.sleep(new RelativeTime(0, 200000));
                }
            }
        }, failure);
        System.out.println("non-blocking writer to blocking reader: "
                + pass(reader, writer, failure) + "; writer found it full: " + (dropped[0] > 0)
                + "; empty after: " + q.isEmpty());
    }

    // A low writer blocks while the queue is full; the high reader waits for data and is woken
    // by each write, and each read wakes the writer.
    static void blockingWriterToNonBlockingReader() throws Exception {
        final WaitFreeReadQueue q = new WaitFreeReadQueue(4, true);
        final String[] failure = new String[1];
        final int[] waits = new int[1];
        RealtimeThread writer = thread(LOW, () -> {
            for (int i = 0; i < PASSED; i++) {
                q.write(i);
            }
        }, failure);
        RealtimeThread reader = thread(HIGH, () -> {
            for (int i = 0; i < PASSED; i++) {
                Object e;
                while ((e = q.read()) == null) {
                    waits[0]++;
                    q.waitForData();
                }
                if (!Integer.valueOf(i).equals(e)) {
                    throw new IllegalStateException("read " + e + " for " + i);
                }
            }
        }, failure);
        System.out.println("blocking writer to non-blocking reader: "
                + pass(reader, writer, failure) + "; reader waited for data: " + (waits[0] > 0)
                + "; empty after: " + q.isEmpty());
    }

    // A reader waiting on an empty queue, and a writer waiting on a full one, leave with
    // InterruptedException when interrupted.
    static void interruptedReader() throws Exception {
        final WaitFreeWriteQueue empty = new WaitFreeWriteQueue(1);
        final WaitFreeReadQueue full = new WaitFreeReadQueue(1, true);
        full.write("only");
        Step[] waits = {() -> empty.read(), () -> full.write("more")};
        String[] names = {"blocked reader", "blocked writer"};
        for (int i = 0; i < names.length; i++) {
            final String[] failure = new String[1];
            RealtimeThread t = thread(HIGH, waits[i], failure);
            t.start();
            while (t.getState() != Thread.State.WAITING) {
                Thread.sleep(1);
            }
            t.interrupt();
            t.join();
            System.out.println(names[i] + " interrupted: " + failure[0]);
        }
    }

    static void system() throws Exception {
        System.out.println("byte order little-endian: "
                + (RealtimeSystem.BYTE_ORDER == RealtimeSystem.LITTLE_ENDIAN));
        GarbageCollector gc = RealtimeSystem.currentGC();
        System.out.println("collector the same each time: " + (gc == RealtimeSystem.currentGC())
                + "; preemption latency: " + gc.getPreemptionLatency());
        System.out.println("locks: used " + RealtimeSystem.getConcurrentLocksUsed()
                + ", maximum " + RealtimeSystem.getMaximumConcurrentLocks());
        RealtimeSystem.setMaximumConcurrentLocks(64);
        System.out.println("locks after hint 64: " + RealtimeSystem.getMaximumConcurrentLocks());
        for (int[] c : new int[][] {{0, 0}, {64, 1}}) {
            try {
                RealtimeSystem.setMaximumConcurrentLocks(c[0], c[1] == 1);
                System.out.println("locks " + c[0] + " accepted");
            } catch (RuntimeException e) {
                System.out.println("locks " + c[0] + (c[1] == 1 ? " hard: " : ": ")
                        + e.getClass().getSimpleName());
            }
        }
        System.out.println("initial monitor control is inheritance: "
                + (MonitorControl.getMonitorControl() instanceof PriorityInheritance));
        RealtimeSecurity allowing = RealtimeSystem.getSecurityManager();
        allowing.checkAccessPhysical();
        allowing.checkAccessPhysicalRange(0, 4096);
        allowing.checkSetFactory();
        allowing.checkSetScheduler();
        RealtimeSecurity refusing = new RealtimeSecurity() {
            public void checkSetScheduler() {
                throw new SecurityException("no scheduler changes");
            }

            public void checkAccessPhysicalRange(long base, long size) {
                throw new SecurityException("no raw memory at " + base);
            }
        };
        RealtimeSystem.setSecurityManager(refusing);
        Step[] refused = {
            () -> Scheduler.setDefaultScheduler(PriorityScheduler.instance()),
            () -> new RawMemoryAccess(null, 4096, 8),
        };
        for (Step step : refused) {
            try {
                step.run();
                System.out.println("installed manager allowed");
            } catch (Exception e) {
                System.out.println("installed manager: " + e.getMessage());
            }
        }
        try {
            RealtimeSystem.setSecurityManager(allowing);
            System.out.println("second manager accepted");
        } catch (SecurityException e) {
            System.out.println("second manager: " + e.getMessage());
        }
    }
}
