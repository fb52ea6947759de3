import java.util.concurrent.locks.LockSupport;

/*
 * The program the test agent watches. Its natives are the agent's own: each runs a group of
 * checks through the tool interface and writes what it found to the agent's record. The
 * program brings its threads into known states before it asks, so the record is the same on
 * every run.
 */
public class JvmtiProgram {

    static native void log(String text);
    static native void methodEvents(boolean on);
    static native void watch(Object lock, Object waitLock);
    static native String state(Thread thread);
    static native int suspend(Thread thread);
    static native int resume(Thread thread);
    static native void contended(Thread thread, Object lock);
    static native void owned(Object lock);
    static native void threadInfo(Thread thread);
    static native void eventModes(Thread notStarted, Object notAThread);
    static native void rawMonitors();
    static native void tags(Object[] objects);
    static native void tagGone(long tag);
    static native void heap(Class<?> marker);
    static native void properties();

    /* Reachable instances of the class the heap functions count. */
    static final class Marker {
    }

    static final int MARKERS = 25;
    static final int TAGGED = 10000;
    static Marker[] markers;

    static volatile boolean stop;
    static volatile long spins;
    static volatile boolean waiterDone;

    // ---- Method events ---------------------------------------------------------------------

    static int square(int x) {
        return x * x;
    }

    static String greet(String name) {
        return "hello " + name;
    }

    static long big() {
        return 1L << 40;
    }

    static double half(int x) {
        return x / 2.0;
    }

    static void nothing() {
    }

    static void methods() throws InterruptedException {
        methodEvents(true);
        int a = square(7);
        String g = greet("ab");
        long b = big();
        double h = half(3);
        nothing();
        Thread other = new Thread(() -> square(3), "jvmti-other");
        other.start();
        other.join();
        methodEvents(false);
        log("results " + a + " " + g + " " + b + " " + h);
    }

    // ---- Exceptions ------------------------------------------------------------------------

    static int caught() {
        try {
            throw new IllegalStateException("caught here");
        } catch (IllegalStateException e) {
            return 1;
        }
    }

    static int thrower() {
        return 1 / (int) (spins * 0);
    }

    static int catcher() {
        try {
            return thrower();
        } catch (ArithmeticException e) {
            return 2;
        }
    }

    // Its exception arises inside a native of the VM.
    static int copier() {
        try {
            System.arraycopy(null, 0, new int[1], 0, 1);
            return 0;
        } catch (NullPointerException e) {
            return 3;
        }
    }

    // Each method throws from one instruction; the agent records the opcode at the location
    // the event names. Lengths: aaload 1, newarray and ldc 2, getfield, invokevirtual and
    // checkcast 3, multianewarray 4, invokeinterface 5.
    static final class Faults {
        int field;

        static Object aaload(Object[] array) {
            return array[array.length];
        }

        static Object newarray(int length) {
            return new int[length];
        }

        static Object ldc() {
            return Gone.class;
        }

        static int getfield(Faults f) {
            return f.field;
        }

        static int invokevirtual(String s) {
            return s.length();
        }

        static Object checkcast(Object o) {
            return (String) o;
        }

        static Object multianewarray(int length) {
            return new int[length][2];
        }

        static void invokeinterface(Runnable r) {
            r.run();
        }
    }

    // The class Faults.ldc names: the loader below refuses it.
    static final class Gone {
    }

    // Defines Faults again from its class file and refuses Gone, so that Faults.ldc's class
    // constant fails to resolve.
    static final class Refusing extends ClassLoader {
        Refusing() {
            super(JvmtiProgram.class.getClassLoader());
        }

        @Override
        protected Class<?> loadClass(String name, boolean resolve) throws ClassNotFoundException {
            if (name.equals(Gone.class.getName())) throw new ClassNotFoundException(name);
            if (!name.equals(Faults.class.getName())) return super.loadClass(name, resolve);
            Class<?> c = findLoadedClass(name);
            if (c != null) return c;
            try (java.io.InputStream in =
                    getParent().getResourceAsStream(name.replace('.', '/') + ".class")) {
                byte[] bytes = new byte[8192];
                int n = 0;
                for (int r; (r = in.read(bytes, n, bytes.length - n)) > 0; ) n += r;
                return defineClass(name, bytes, 0, n);
            } catch (java.io.IOException e) {
                throw new ClassNotFoundException(name, e);
            }
        }
    }

    static void fault(Runnable r) {
        try {
            r.run();
        } catch (RuntimeException | LinkageError e) {
            // the agent recorded it
        }
    }

    static void faults() throws Exception {
        fault(() -> Faults.aaload(new Object[1]));
        fault(() -> Faults.newarray(-1));
        fault(() -> Faults.getfield(null));
        fault(() -> Faults.invokevirtual(null));
        fault(() -> Faults.checkcast(1));
        fault(() -> Faults.multianewarray(-1));
        fault(() -> Faults.invokeinterface(null));
        Class<?> refused = Class.forName(Faults.class.getName(), true, new Refusing());
        try {
            java.lang.reflect.Method ldc = refused.getDeclaredMethod("ldc");
            ldc.setAccessible(true);
            ldc.invoke(null);
        } catch (java.lang.reflect.InvocationTargetException e) {
            log("ldc threw " + e.getCause().getClass().getName());
        }
    }

    // Class initialisers that fail, each class once, and the instructions that run them. The
    // agent records the events of these classes with the opcode at each location.
    static final class Inits {
        static boolean failing = true;

        static final class AtNew {
            static {
                if (failing) throw new IllegalStateException("new");
            }
        }

        static final class AtGetstatic {
            static int value;

            static {
                if (failing) throw new IllegalStateException("getstatic");
            }
        }

        static final class AtPutstatic {
            static int value;

            static {
                if (failing) throw new IllegalStateException("putstatic");
            }
        }

        static final class AtInvokestatic {
            static {
                if (failing) throw new IllegalStateException("invokestatic");
            }

            static void call() {
            }
        }

        // An Error leaves the initialiser as it is, not wrapped.
        static final class WithError {
            static {
                if (failing) throw new AssertionError("error");
            }
        }

        static final class CaughtHere {
            static {
                if (failing) throw new IllegalStateException("caught here");
            }
        }

        static final class InThread {
            static {
                if (failing) throw new IllegalStateException("in a thread");
            }
        }

        // Initialised by reflection: the natives that run the initialisers throw.
        static final class ByForName {
            static {
                if (failing) throw new IllegalStateException("forName");
            }
        }

        static final class ByInvoke {
            static {
                if (failing) throw new IllegalStateException("invoke");
            }

            static void call() {
            }
        }

        static final class ByNewInstance {
            static {
                if (failing) throw new IllegalStateException("newInstance");
            }
        }

        static Object atNew() {
            return new AtNew();
        }

        static int atGetstatic() {
            return AtGetstatic.value;
        }

        static void atPutstatic() {
            AtPutstatic.value = 1;
        }

        static void atInvokestatic() {
            AtInvokestatic.call();
        }

        static Object withError() {
            return new WithError();
        }

        static String caughtHere() {
            try {
                return String.valueOf(new CaughtHere());
            } catch (ExceptionInInitializerError e) {
                return describe(e);
            }
        }

        static Object inThread() {
            return new InThread();
        }

        static String describe(Throwable e) {
            Throwable cause = e.getCause();
            return e + (cause == null ? "" : ", cause " + cause);
        }

        // Each use fails in its own method or a native and is caught here; the second new finds
        // the class failed.
        static void uses() {
            for (int i = 0; i < 9; i++) {
                try {
                    switch (i) {
                        case 0: atNew(); break;
                        case 1: atGetstatic(); break;
                        case 2: atPutstatic(); break;
                        case 3: atInvokestatic(); break;
                        case 4: atNew(); break;
                        case 5: withError(); break;
                        case 6: Class.forName(ByForName.class.getName()); break;
                        case 7: ByInvoke.class.getDeclaredMethod("call").invoke(null); break;
                        default: ByNewInstance.class.getDeclaredConstructor().newInstance(); break;
                    }
                } catch (Throwable e) {
                    log("use " + i + " threw " + describe(e));
                }
            }
            log("caught in its own method: " + caughtHere());
        }
    }

    static void initializers() throws InterruptedException {
        Inits.uses();
        Thread t = new Thread(Inits::inThread, "jvmti-init");
        t.setUncaughtExceptionHandler(
                (thread, e) -> log("uncaught " + Inits.describe(e)));
        t.start();
        t.join();
    }

    static void exceptions() throws Exception {
        caught();
        catcher();
        copier();
        faults();
        initializers();
        Thread t = new Thread(JvmtiProgram::thrower, "jvmti-uncaught");
        t.setUncaughtExceptionHandler((thread, e) -> log("uncaught " + e.getClass().getName()));
        t.start();
        t.join();
    }

    // ---- Threads in known states -----------------------------------------------------------

    static void waitFor(Thread t, Thread.State wanted) throws InterruptedException {
        while (t.getState() != wanted) {
            Thread.sleep(1);
        }
    }

    static Thread start(String name, Runnable body, Thread.State wanted)
            throws InterruptedException {
        Thread t = new Thread(body, name);
        t.setDaemon(true);
        t.start();
        waitFor(t, wanted);
        return t;
    }

    static void monitors() throws InterruptedException {
        Object lock = new Object();
        Object waitLock = new Object();
        watch(lock, waitLock);
        Thread blocked;
        synchronized (lock) {
            blocked = start("jvmti-blocked", () -> {
                synchronized (lock) {
                    spins++;
                }
            }, Thread.State.BLOCKED);
            log("blocked: " + state(blocked));
            contended(blocked, lock);
            owned(lock);
        }
        blocked.join();
        synchronized (waitLock) {
            waitLock.wait(20);
        }
    }

    static void states() throws InterruptedException {
        Object w = new Object();
        Object tw = new Object();
        Thread waiter = start("jvmti-waiter", () -> {
            synchronized (w) {
                try {
                    w.wait();
                } catch (InterruptedException e) {
                    return;
                }
            }
            waiterDone = true;
        }, Thread.State.WAITING);
        Thread timed = start("jvmti-timed", () -> {
            synchronized (tw) {
                try {
                    tw.wait(60000);
                } catch (InterruptedException e) {
                    return;
                }
            }
        }, Thread.State.TIMED_WAITING);
        Thread sleeper = start("jvmti-sleeper", () -> {
            try {
                Thread.sleep(60000);
            } catch (InterruptedException e) {
                return;
            }
        }, Thread.State.TIMED_WAITING);
        Thread parker = start("jvmti-parker", () -> LockSupport.park(), Thread.State.WAITING);
        Thread runner = start("jvmti-runner", () -> {
            while (!stop) {
                spins++;
            }
        }, Thread.State.RUNNABLE);
        Thread fresh = new Thread(() -> { }, "jvmti-fresh");
        Thread ended = new Thread(() -> { }, "jvmti-ended");
        ended.start();
        ended.join();
        log("waiter: " + state(waiter));
        log("timed: " + state(timed));
        log("sleeper: " + state(sleeper));
        log("parker: " + state(parker));
        log("runner: " + state(runner));
        log("fresh: " + state(fresh));
        log("ended: " + state(ended));
        eventModes(fresh, w);
        suspension(runner, waiter, w);
        sleeper.interrupt();
        LockSupport.unpark(parker);
        timed.interrupt();
        for (Thread t : new Thread[] {sleeper, parker, timed}) {
            t.join();
        }
    }

    // A suspended thread stands still; one suspended in wait does not run on when notified.
    static void suspension(Thread runner, Thread waiter, Object w) throws InterruptedException {
        log("suspend runner: " + suspend(runner) + ", again: " + suspend(runner));
        log("runner: " + state(runner));
        long before = spins;
        Thread.sleep(50);
        log("suspended runner stands still: " + (spins == before));
        log("resume runner: " + resume(runner) + ", again: " + resume(runner));
        while (spins == before) {
            Thread.sleep(1);
        }
        log("resumed runner moves: true");
        stop = true;
        runner.join();
        log("suspend waiter: " + suspend(waiter));
        log("waiter: " + state(waiter));
        synchronized (w) {
            w.notifyAll();
        }
        Thread.sleep(100);
        log("notified waiter still held: " + !waiterDone);
        log("waiter: " + state(waiter));
        log("resume waiter: " + resume(waiter));
        waiter.join();
        log("resumed waiter finished: " + waiterDone);
    }

    // ---- Tags and the heap -----------------------------------------------------------------

    static Object[] tagged() {
        Object[] objects = new Object[TAGGED];
        for (int i = 0; i < TAGGED; i++) {
            objects[i] = new Object();
        }
        return objects;
    }

    static void tagsAndHeap() {
        Object[] objects = tagged();
        tags(objects);
        objects[41] = null;
        tagGone(42);
        markers = new Marker[MARKERS];
        for (int i = 0; i < MARKERS; i++) {
            markers[i] = new Marker();
        }
        heap(Marker.class);
    }

    public static void main(String[] args) throws Exception {
        log("main " + System.getProperty("jvmti.set.property"));
        methods();
        exceptions();
        monitors();
        states();
        Thread info = new Thread(() -> { }, "jvmti-w\u00f6rker-\u00fc");
        info.setPriority(7);
        info.setDaemon(true);
        threadInfo(info);
        StringBuilder longName = new StringBuilder("jvmti-long-");
        while (longName.length() < 200) {
            longName.append('x');
        }
        threadInfo(new Thread(() -> { }, longName.toString()));
        rawMonitors();
        tagsAndHeap();
        properties();
        log("main ends");
    }
}
