/*
 * Class initialisation: what triggers it and what does not, the order of superclass and
 * superinterface initialisers, a failing initialiser (and an instance it made before failing,
 * whose fields and instance methods still work), the line of the instruction that started a
 * failing initialiser in its stack trace, and a second thread that waits while another
 * initialises the class.
 */
public class ClassInit {
    static void log(String s) {
        System.out.println(s);
    }

    static class Base {
        static int baseValue = init("Base", 1);

        static void touch() {
        }
    }

    static class Derived extends Base {
        static final int CONSTANT = 42;
        static int derivedValue = init("Derived", 2);
    }

    interface Plain {
        int PLAIN = init("Plain", 3);
    }

    interface WithDefault {
        int WITH_DEFAULT = init("WithDefault", 4);

        default void hello() {
        }
    }

    static class Implementor implements Plain, WithDefault {
        static {
            log("init Implementor");
        }
    }

    static class Failing {
        static int value = fail();

        static int fail() {
            throw new IllegalStateException("initialiser failed");
        }
    }

    static Leaky leaked;

    static class Leaky {
        static int value = leak();
        int count = 5;

        static int leak() {
            leaked = new Leaky();
            throw new IllegalStateException("failed after making an instance");
        }

        int next() {
            return ++count;
        }
    }

    static class Slow {
        static final String VALUE;

        static {
            log("Slow starts");
            try {
                Thread.sleep(100);
            } catch (InterruptedException e) {
                log("interrupted");
            }
            VALUE = "slow value";
            log("Slow ends");
        }
    }

    // Four classes whose initialisers fail, each started by another instruction.
    static class FailsOnCall {
        static {
            fails();
        }

        static void call() {
        }
    }

    static class FailsOnGet {
        static int value = fails();
    }

    static class FailsOnPut {
        static int value = fails();
    }

    static class FailsOnNew {
        static int value = fails();
    }

    static int fails() {
        throw new IllegalStateException("fails");
    }

    // The line of the frame of method in the trace of e's cause, as an offset from line.
    static String lineOf(Throwable e, String method, int line) {
        for (StackTraceElement element : e.getCause().getStackTrace()) {
            if (element.getMethodName().equals(method))
                return method + " +" + (element.getLineNumber() - line);
        }
        return method + " missing";
    }

    // Each instruction follows a call on the line before.
    static void startFailingInitialisers() {
        int line = new Throwable().getStackTrace()[0].getLineNumber();
        try {
            FailsOnCall.call();
        } catch (ExceptionInInitializerError e) {
            log(lineOf(e, "startFailingInitialisers", line));
        }
        log("invokestatic");
        try {
            line += FailsOnGet.value;
        } catch (ExceptionInInitializerError e) {
            log(lineOf(e, "startFailingInitialisers", line));
        }
        log("getstatic");
        try {
            FailsOnPut.value = line;
        } catch (ExceptionInInitializerError e) {
            log(lineOf(e, "startFailingInitialisers", line));
        }
        log("putstatic");
        try {
            new FailsOnNew();
        } catch (ExceptionInInitializerError e) {
            log(lineOf(e, "startFailingInitialisers", line));
        }
    }

    static int init(String name, int value) {
        log("init " + name);
        return value;
    }

    public static void main(String[] args) throws Exception {
        log("constant " + Derived.CONSTANT);
        Derived[] array = new Derived[3];
        log("array " + array.length);
        log("inherited " + Derived.baseValue);
        log("own " + Derived.derivedValue);
        ClassLoader loader = ClassInit.class.getClassLoader();
        Class<?> c = Class.forName("ClassInit$Implementor", false, loader);
        log("loaded " + c.getSimpleName());
        new Implementor();
        log("plain " + Plain.PLAIN);
        Base.touch();

        for (int i = 0; i < 2; i++) {
            try {
                log("value " + Failing.value);
            } catch (ExceptionInInitializerError e) {
                log("ExceptionInInitializerError " + e.getCause());
            } catch (NoClassDefFoundError e) {
                log("NoClassDefFoundError " + e.getMessage());
            }
        }

        // Resolving a field or method of a class whose initialiser failed is no error; only
        // initialising it again is.
        try {
            log("value " + Leaky.value);
        } catch (ExceptionInInitializerError e) {
            log("ExceptionInInitializerError " + e.getCause());
        }
        log("leaked instance: field " + leaked.count + ", method " + leaked.next());
        leaked.count = 9;
        log("field written " + leaked.count + ", instance of Leaky " + (leaked instanceof Leaky));
        try {
            Leaky.leak();
        } catch (NoClassDefFoundError e) {
            log("NoClassDefFoundError " + e.getMessage());
        }

        startFailingInitialisers();

        // Whichever thread comes second waits for the first to finish the initialiser.
        String[] firstRead = new String[1];
        Thread first = new Thread(() -> firstRead[0] = Slow.VALUE);
        first.start();
        Thread.sleep(20);
        log("main reads " + Slow.VALUE);
        first.join();
        log("first read " + firstRead[0]);
    }
}
