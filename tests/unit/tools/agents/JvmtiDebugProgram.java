import java.util.ArrayList;
import java.util.List;

/*
 * The program the test agent inspects as a debugger would: its natives ask the tool interface
 * about classes, methods and fields of this program and of the image, and write what they found
 * to the agent's record.
 */
public class JvmtiDebugProgram {

    static native void log(String text);
    static native void classes(Class<?>[] classes);
    static native void methods(Class<?> owner, String[] namesAndSignatures);
    static native void where(String label);
    static native void locals(Object expectedText);
    static native void suspendedAt(Thread thread);
    /* A breakpoint at the line; at a changing one both environments stop and the total is set. */
    static native void breakAt(Class<?> owner, String name, String signature, int line,
        boolean changing);
    static native void clearBreakpoints(boolean second);
    static native void step(boolean on);
    static native void notifyPop();
    static native void popFrame(Thread thread, boolean suspend);
    static native void resume(Thread thread);

    static volatile boolean stop;
    static volatile long spins;

    /* A small class whose members the agent lists in declaration order. */
    static final class Shape implements Runnable, Comparable<Shape> {
        private static final int SIDES = 4;
        protected volatile long area;
        transient String name;

        public void run() {
        }

        public int compareTo(Shape other) {
            return Long.compare(area, other.area);
        }

        void grow(long by) {
            area += by;
        }

        static native int nativeSides();
    }

    static abstract class Base {
        abstract int value();
    }

    /* Its initialisation fails, which puts it into the error state. */
    static final class Broken {
        static final int VALUE = Integer.parseInt("not a number");
    }

    static int sum(int n) {
        int total = 0;
        for (int i = 1; i <= n; i++) {
            total += i;
        }
        return total;
    }

    static <T extends Comparable<T>> T larger(T a, T b) {
        return a.compareTo(b) >= 0 ? a : b;
    }

    int scale = 3;

    int inspect(int count, long big, float f, double d, String text) {
        Object self = this;
        locals(text);
        return count * scale;
    }

    /* The whole loop on one line: wherever the spinner stops, the line is the same. */
    static void spin() {
        while (!stop) { spins++; }
    }

    static void frames() throws InterruptedException {
        Runnable r = new Runnable() {
            public void run() {
                where("through invokeinterface");
            }
        };
        r.run();
        where("from main's helper");
        log("inspect gives " + new JvmtiDebugProgram().inspect(5, 1L << 40, 1.5f, -2.25, "text"));
        Thread spinner = new Thread(JvmtiDebugProgram::spin, "spinner");
        spinner.start();
        while (spins == 0) {
            Thread.yield();
        }
        suspendedAt(spinner);
        stop = true;
        spinner.join();
    }

    static int stepped(int x) {
        int y = x * 2;
        if (y > 4) {
            y -= 1;
        }
        return y;
    }

    static int popped(int x) {
        notifyPop();
        return x + 1;
    }

    static final Object lock = new Object();
    static volatile boolean release;
    static volatile int entries;
    static volatile long held;

    static int holding(int x) {
        synchronized (lock) {
            entries++;
            while (!release) { held++; }
        }
        return x * 10;
    }

    /* The holder is popped out of holding while it owns the lock, and calls it again. */
    static void popping() throws InterruptedException {
        Thread holder = new Thread(() -> {
            int result = holding(4);
            log("holding gives " + result + " after " + entries + " entries, lock held: "
                + Thread.holdsLock(lock));
        }, "holder");
        holder.start();
        while (held == 0) {
            Thread.yield();
        }
        popFrame(holder, false);
        popFrame(holder, true);
        release = true;
        resume(holder);
        holder.join();
    }

    static void debugging() throws InterruptedException {
        // The lines of sum's loop body and of its return.
        breakAt(JvmtiDebugProgram.class, "sum", "(I)I", 61, false);
        breakAt(JvmtiDebugProgram.class, "sum", "(I)I", 63, true);
        breakAt(ArrayList.class, "add", "(Ljava/lang/Object;)Z", 464, false);
        List<Integer> list = new ArrayList<>();
        list.add(1);
        list.add(2);
        log("sum with breakpoints " + sum(3) + ", list " + list);
        clearBreakpoints(false);
        log("sum with the second environment's breakpoint " + sum(3));
        clearBreakpoints(true);
        log("sum without breakpoints " + sum(3));
        breakAt(JvmtiDebugProgram.class, "stepped", "(I)I", 105, false);
        step(true);
        int s = stepped(3);
        step(false);
        clearBreakpoints(false);
        clearBreakpoints(true);
        log("stepped " + s);
        log("popped " + popped(1));
        popping();
    }

    public static void main(String[] args) throws InterruptedException {
        try {
            log("Broken " + Broken.VALUE);
        } catch (ExceptionInInitializerError e) {
            log("Broken failed to initialise");
        }
        List<String> list = new ArrayList<>();
        list.add("x");
        log("sum " + sum(4) + ", larger " + larger("a", "b"));
        classes(new Class<?>[] {String.class, int[].class, int.class, JvmtiDebugProgram.class,
            Shape.class, Broken.class, ArrayList.class, Runnable.class, String[].class});
        methods(Shape.class, new String[] {"grow", "(J)V", "nativeSides", "()I", "run", "()V"});
        methods(Base.class, new String[] {"value", "()I"});
        methods(JvmtiDebugProgram.class, new String[] {"sum", "(I)I", "larger",
            "(Ljava/lang/Comparable;Ljava/lang/Comparable;)Ljava/lang/Comparable;"});
        methods(ArrayList.class, new String[] {"add", "(Ljava/lang/Object;)Z"});
        frames();
        debugging();
        lockClass();
        log("main ends");
        holdDeadLocal();
    }

    static native void ownedMonitors(Object[] candidates);

    static final Object block = new Object();
    static final Object viaJni = new Object();

    /* Monitors taken before the question: the class's by a static synchronized method, an
     * instance's by a synchronized method entered three times, a block's by monitorenter. */
    static synchronized void lockClass() {
        new JvmtiDebugProgram().lockInstance(2);
    }

    synchronized void lockInstance(int again) {
        if (again > 0) {
            lockInstance(again - 1);
            return;
        }
        synchronized (block) {
            ownedMonitors(new Object[] {block, this, JvmtiDebugProgram.class, viaJni});
        }
    }

    static native void deadLocal(int hash);

    /* A local that nothing reads again stays readable by the tool across a collection. */
    static void holdDeadLocal() {
        Object dead = new Object();
        collectThenRead(System.identityHashCode(dead));
    }

    static void collectThenRead(int hash) {
        System.gc();
        deadLocal(hash);
    }
}
