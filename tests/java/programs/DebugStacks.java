/*
 * Stacks and threads through com.orvel.tarvosa.lang.Debug: the dump of the caller's own Java
 * stack (frames, locals and arguments with their names, source lines; text other than
 * printable ASCII in the thread's name and in a char array written as backslash-u escapes), the
 * states of a thread in Object.wait and of one in Thread.sleep, and the ids and times of a live
 * and of a finished thread.
 */
import com.orvel.tarvosa.lang.Debug;

public class DebugStacks {
    static final Object lock = new Object();

    public static void main(String[] args) throws Exception {
        if (args[0].equals("dump")) {
            Thread.currentThread().setName("m\u00e4in\n");
            new DebugStacks().outer(7, "text"); keep(args, null);
        } else if (args[0].equals("states")) {
            states();
        } else {
            idsAndTimes();
        }
    }

    void outer(int count, String label) {
        long wide = 1L << 40;
        inner(count * 2, wide); keep(this, label);
    }

    static void inner(int twice, long wide) {
        int local = twice + 1;
        char[] raw = {'a', '\0', '\u001b', '\u00e9', '\ud800', '\u20ac', 'z'};
        Debug.dumpStack(); keep(raw, null);
    }

    static void states() throws Exception {
        Thread waiter = new Thread(() -> {
            synchronized (lock) {
                try {
                    lock.wait();
                } catch (InterruptedException e) {
                    return;
                }
            }
        }, "waiter");
        Thread sleeper = new Thread(() -> {
            try {
                Thread.sleep(60000);
            } catch (InterruptedException e) {
                return;
            }
        }, "sleeper");
        waiter.start();
        sleeper.start();
        while (waiter.getState() != Thread.State.WAITING
               || sleeper.getState() != Thread.State.TIMED_WAITING) {
            Thread.sleep(1);
        }
        Debug.dumpThreadStates();
        waiter.interrupt();
        sleeper.interrupt();
        waiter.join();
        sleeper.join();
    }

    static void idsAndTimes() throws Exception {
        Thread worker = new Thread(() -> {
            long end = System.nanoTime() + 2000000;
            while (System.nanoTime() < end) {
                // runs for 2 ms
            }
        }, "worker");
        Thread self = Thread.currentThread();
        System.out.println("live: " + describe(self));
        worker.start();
        worker.join();
        System.out.println("finished: " + describe(worker));
        long run = Debug.getExecutionTime(self);
        long total = Debug.getTotalExecutionTime(self);
        System.out.println("times: total >= run > 0: " + (total >= run && run > 0));
        long start = Debug.getStartTime();
        long now = Debug.getRawHighPrecisionTime();
        System.out.println("clock after start: " + (now > start));
        System.out.println("gc and interpreter times: " + Debug.getGarbageCollectionTime(self)
                           + " " + Debug.getInterpreterTime(self));
    }

    // A live thread has ids, an address and a native priority; a finished one has none.
    static String describe(Thread t) {
        int vmId = Debug.getVMThreadId(t);
        int systemId = Debug.getSystemThreadId(t);
        long address = Debug.getThreadAddress(t);
        int priority = Debug.getThreadNativePriority(t);
        return (vmId > 0 ? "vm id" : "vm id " + vmId) + ", "
            + (systemId > 0 ? "system id" : "system id " + systemId) + ", "
            + (address != 0 ? "address" : "address 0") + ", "
            + (priority != Integer.MIN_VALUE ? "priority" : "priority " + priority) + ", times "
            + (Debug.getTotalExecutionTime(t) > 0 ? "run" : Debug.getTotalExecutionTime(t) + " "
               + Debug.getExecutionTime(t));
    }

    // Reads its arguments, so that the dumped frames' references stay live across the dump.
    static void keep(Object a, Object b) {}
}
