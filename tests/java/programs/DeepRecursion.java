/*
 * Deep recursion: synchronized methods that re-enter one monitor far past any small nest limit,
 * a stack overflow inside them that leaves every level released, and plain recursion as deep as
 * a Java 8 VM goes with its default stack, or deeper on a thread that asks for a larger one;
 * threads started while the heap is full and fragmented (run with -Xms equal to -Xmx); threads
 * of the program that the class library's own threads start (from a finalizer, for a signal
 * handler) or that join the system group; recursion without end, plain and through reflection,
 * on the main thread and on a thread that asks for the smallest stack (run with a small -Xss).
 * Usage: DeepRecursion monitors | depth | fragmented | libraryStarted | unbounded
 */
import java.lang.reflect.Method;
import java.util.Arrays;
import java.util.concurrent.ArrayBlockingQueue;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.TimeUnit;
import sun.misc.Signal;

public class DeepRecursion {
    static final Object lock = new Object();

    static synchronized int nestStatic(int depth) {
        return depth == 0 ? 0 : 1 + nestStatic(depth - 1);
    }

    static int nestBlock(int depth) {
        synchronized (lock) {
            return depth == 0 ? 0 : 1 + nestBlock(depth - 1);
        }
    }

    static int overflowBlock(int depth) {
        synchronized (lock) {
            return overflowBlock(depth + 1) + 1;
        }
    }

    // Whether another thread can take the lock now, so no level of it is left behind.
    static boolean freeForOthers() throws InterruptedException {
        boolean[] taken = new boolean[1];
        Thread other = new Thread(() -> {
            synchronized (lock) {
                taken[0] = true;
            }
        });
        other.start();
        other.join(10000);
        return taken[0];
    }

    static void monitors() throws InterruptedException {
        System.out.println("static synchronized 1000 deep: " + nestStatic(1000));
        System.out.println("synchronized block 1000 deep: " + nestBlock(1000));
        try {
            overflowBlock(0);
        } catch (StackOverflowError expected) {
            System.out.println("overflow in synchronized recursion: " + expected.getClass().getName());
        }
        System.out.println("held after the overflow: " + Thread.holdsLock(lock));
        System.out.println("free for another thread: " + freeForOthers());
    }

    static int plain(int depth) {
        return depth == 0 ? 0 : 1 + plain(depth - 1);
    }

    // The depth on a thread of its own; the error's name when the stack is not deep enough.
    static String onThread(long stackSize, int depth) throws InterruptedException {
        String[] result = new String[1];
        Thread thread = new Thread(null, () -> {
            try {
                result[0] = String.valueOf(plain(depth));
            } catch (StackOverflowError e) {
                result[0] = e.getClass().getName();
            }
        }, "deep", stackSize);
        thread.start();
        thread.join();
        return result[0];
    }

    static void depth() throws InterruptedException {
        System.out.println("main thread 10000 deep: " + plain(10000));
        System.out.println("default thread 10000 deep: " + onThread(0, 10000));
        System.out.println("8 MB thread 100000 deep: " + onThread(8 << 20, 100000));
        System.out.println("another default thread 10000 deep: " + onThread(0, 10000));
    }

    // A thread's outcome: its depth, or the error that its start or recursion met.
    static String started(long stackSize, int depth) throws InterruptedException {
        try {
            return onThread(stackSize, depth);
        } catch (OutOfMemoryError e) {
            return e.toString();
        }
    }

    static final int CHUNK_BYTES = 96 * 1024;

    // Fills the heap with 96 KB arrays, then frees every other one: the free runs left are about
    // 96 KB long, shorter than the reference map of a default or larger Java stack.
    static void fragmented() throws InterruptedException {
        Object[] chunks = new Object[4096];
        int n = 0;
        try {
            while (n < chunks.length) {
                chunks[n] = new byte[CHUNK_BYTES];
                n++;
            }
        } catch (OutOfMemoryError full) {
            // the heap is full
        }
        for (int i = 0; i < n; i += 2) {
            chunks[i] = null;
        }
        System.gc();
        System.out.println("1 MB thread on the fragmented heap: " + started(1 << 20, 1000));
        System.out.println("default thread on the fragmented heap 1000 deep: " + started(0, 1000));
        System.out.println("and 10000 deep: " + started(0, 10000));
        Arrays.fill(chunks, null);
        System.gc();
        System.out.println("default thread on the freed heap 10000 deep: " + started(0, 10000));
        System.out.println("1 MB thread on the freed heap 20000 deep: " + started(1 << 20, 20000));
    }

    static final BlockingQueue<String> outcomes = new ArrayBlockingQueue<>(4);

    // Runs the recursion on the calling thread and passes its outcome on.
    static void recurse(int depth) {
        String outcome;
        try {
            outcome = String.valueOf(plain(depth));
        } catch (StackOverflowError e) {
            outcome = e.getClass().getName();
        }
        outcomes.add(outcome);
    }

    // Its finalizer starts a thread of its own, which the finalizer thread's group gives its group.
    static class StartsInFinalizer {
        @Override
        protected void finalize() {
            new Thread(() -> recurse(10000), "started by a finalizer").start();
        }
    }

    static String outcome() throws InterruptedException {
        String outcome = outcomes.poll(10, TimeUnit.SECONDS);
        return outcome == null ? "nothing within 10 s" : outcome;
    }

    static void libraryStarted() throws InterruptedException {
        new StartsInFinalizer();
        String fromFinalizer = null;
        for (int i = 0; i < 200 && fromFinalizer == null; i++) {
            System.gc();
            System.runFinalization();
            fromFinalizer = outcomes.poll(50, TimeUnit.MILLISECONDS);
        }
        System.out.println("thread a finalizer started, 10000 deep: " + fromFinalizer);
        Signal usr2 = new Signal("USR2");
        Signal.handle(usr2, sig -> recurse(10000));
        Signal.raise(usr2);
        System.out.println("signal handler, 10000 deep: " + outcome());
        ThreadGroup top = Thread.currentThread().getThreadGroup();
        while (top.getParent() != null) {
            top = top.getParent();
        }
        new Thread(top, () -> recurse(10000), "in the top group").start();
        System.out.println("program's thread in the top group, 10000 deep: " + outcome());
    }

    // Each level calls the next through Method.invoke, a native frame between Java frames.
    public static int reflected(int depth) throws Exception {
        Method self = DeepRecursion.class.getMethod("reflected", int.class);
        return (Integer) self.invoke(null, depth + 1) + 1;
    }

    // The innermost cause's name: reflection wraps what each level threw.
    static String endless(boolean throughReflection) {
        try {
            return String.valueOf(throughReflection ? reflected(0) : plain(Integer.MAX_VALUE));
        } catch (Throwable e) {
            while (e.getCause() != null) {
                e = e.getCause();
            }
            return e.getClass().getName();
        }
    }

    static void unbounded() throws InterruptedException {
        System.out.println("main thread: " + endless(false));
        System.out.println("main thread through reflection: " + endless(true));
        String[] result = new String[2];
        Thread thread = new Thread(null, () -> {
            result[0] = endless(false);
            result[1] = endless(true);
        }, "smallest", 1);
        thread.start();
        thread.join();
        System.out.println("thread of the smallest stack: " + result[0]);
        System.out.println("and through reflection: " + result[1]);
    }

    public static void main(String[] args) throws Exception {
        switch (args[0]) {
        case "monitors":
            monitors();
            break;
        case "depth":
            depth();
            break;
        case "fragmented":
            fragmented();
            break;
        case "libraryStarted":
            libraryStarted();
            break;
        case "unbounded":
            unbounded();
            break;
        default:
            throw new IllegalArgumentException(args[0]);
        }
    }
}
