/*
 * Exceptions: catch order, finally on every path, causes and suppressed exceptions, exceptions
 * the VM raises, and stack traces printed with class, method, file and line.
 */
public class Exceptions {
    static class AppException extends Exception {
        AppException(String message, Throwable cause) {
            super(message, cause);
        }
    }

    static class Resource implements AutoCloseable {
        final String name;

        Resource(String name) {
            this.name = name;
            System.out.println("open " + name);
        }

        public void close() {
            System.out.println("close " + name);
            throw new IllegalStateException("close failed: " + name);
        }
    }

    static int finallyOrder(int mode) {
        StringBuilder trace = new StringBuilder();
        try {
            trace.append("try ");
            if (mode == 1) {
                throw new IllegalArgumentException("one");
            }
            if (mode == 2) {
                return 2;
            }
        } catch (IllegalArgumentException e) {
            trace.append("catch ");
        } finally {
            trace.append("finally");
            System.out.println("mode " + mode + ": " + trace);
        }
        return 0;
    }

    @SuppressWarnings("finally")
    static String finallyOverrides() {
        try {
            throw new RuntimeException("lost");
        } finally {
            return "finally wins";
        }
    }

    static void level3(int[] data) {
        if (data.length < 3) {
            throw new IllegalArgumentException("too short: " + data.length);
        }
    }

    static void overrun(int[] data) {
        data[data.length] = 1;
    }

    static void level2(int[] data) {
        level3(data);
    }

    static void level1() throws AppException {
        try {
            level2(new int[2]);
        } catch (IllegalArgumentException e) {
            throw new AppException("level1 failed", e);
        }
    }

    static String raised(Runnable r) {
        try {
            r.run();
            return "none";
        } catch (RuntimeException | Error e) {
            return e.getClass().getName();
        }
    }

    public static void main(String[] args) {
        for (int mode = 0; mode < 3; mode++) {
            finallyOrder(mode);
        }
        System.out.println(finallyOverrides());

        Object text = "text";
        Object[] strings = new String[1];
        System.out.println(raised(() -> System.out.println(1 / (strings.length - 1))));
        System.out.println(raised(() -> System.out.println(((Integer) text).intValue())));
        System.out.println(raised(() -> strings[0] = Integer.valueOf(1)));
        System.out.println(raised(() -> System.out.println(new int[-1].length)));
        System.out.println(raised(() -> System.out.println(((String) null).length())));
        System.out.println(raised(() -> System.out.println("abc".substring(5))));
        try {
            overrun(new int[2]);
        } catch (ArrayIndexOutOfBoundsException e) {
            StackTraceElement[] frames = e.getStackTrace();
            System.out.println("raised at " + frames[0] + " from " + frames[1]);
        }

        try {
            level1();
        } catch (AppException e) {
            System.out.println("caught " + e.getMessage() + ", cause "
                    + e.getCause().getClass().getSimpleName());
            StackTraceElement top = e.getCause().getStackTrace()[0];
            System.out.println("thrown at " + top.getClassName() + "." + top.getMethodName() + " "
                    + top.getFileName() + ":" + top.getLineNumber() + " of "
                    + e.getCause().getStackTrace().length);
            e.printStackTrace();
        }

        try (Resource a = new Resource("a"); Resource b = new Resource("b")) {
            throw new UnsupportedOperationException("body failed");
        } catch (UnsupportedOperationException e) {
            System.out.println("suppressed " + e.getSuppressed().length);
            e.printStackTrace();
        }

        try {
            throw new Error("custom error");
        } catch (Throwable t) {
            System.out.println(t + " " + (t instanceof Exception));
        }
        Throwable noTrace = new RuntimeException("no trace") {
            @Override
            public synchronized Throwable fillInStackTrace() {
                return this;
            }
        };
        System.out.println(noTrace.getStackTrace().length + " " + noTrace.getMessage());
    }
}
