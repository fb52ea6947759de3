/*
 * Frames that warm plain calls and returns make current, looked at before they run anything
 * else: stack traces taken by a callee's first instruction and just after a return, what a
 * callee of another class resolves through its own pool first, collections started by a callee's
 * first allocation while the caller's references are live, and the stacks another thread takes
 * of a thread that only calls and returns.
 */
import java.util.ArrayList;
import java.util.List;

public class CallFrames {
    static class Other {
        static final String NAME = "other";

        static Object[] make(int n) { return new Object[] {new StringBuilder("b").append(n), NAME}; }

        static Throwable here() { return new Throwable(); }
    }

    static int leaf(int x) { return x + 1; }

    static Throwable afterReturn(int x) {
        int y = leaf(x);
        Throwable t = new Throwable();
        return y > 0 ? t : null;
    }

    static String trace(StackTraceElement[] frames) {
        StringBuilder b = new StringBuilder();
        for (StackTraceElement e : frames) {
            if (e.getClassName().startsWith("CallFrames"))
                b.append(' ').append(e.getMethodName()).append(':').append(e.getLineNumber());
        }
        return b.toString();
    }

    static void traces() {
        for (int round = 0; round < 3; round++) {
            System.out.println("here" + trace(Other.here().getStackTrace()));
            System.out.println("after return" + trace(afterReturn(round).getStackTrace()));
        }
    }

    static void collections() {
        int bad = 0;
        List<Object> kept = new ArrayList<>();
        for (int i = 0; i < 3000; i++) {
            String mine = "x" + i;
            Object[] made = Other.make(i);
            if (!mine.equals("x" + i) || !made[0].toString().equals("b" + i) || made[1] != "other")
                bad++;
            if (i % 100 == 0) kept.add(made[0]);
        }
        StringBuilder b = new StringBuilder();
        for (Object o : kept) b.append(o.toString().charAt(0));
        System.out.println("collections: bad " + bad + ", kept " + b.length() + " " + b.charAt(0));
    }

    // Each on one line: a frame of it stands at that line whatever its pc. probe answers the line.
    static int step(int x, boolean probe) { return probe ? new Throwable().getStackTrace()[0].getLineNumber() : x + 1; }

    static int outer(int x, boolean probe) { return probe ? new Throwable().getStackTrace()[0].getLineNumber() : step(x, false) + step(x, false); }

    static volatile boolean done;

    static void samples() throws InterruptedException {
        final int stepLine = step(0, true), outerLine = outer(0, true);
        final Thread worker = Thread.currentThread();
        final int[] taken = new int[1];
        final List<String> wrong = new ArrayList<>();
        Thread sampler = new Thread() {
            public void run() {
                while (!done) {
                    StringBuilder shape = new StringBuilder();
                    for (StackTraceElement e : worker.getStackTrace()) {
                        String m = e.getMethodName();
                        if (!e.getClassName().equals("CallFrames")) continue;
                        int line = e.getLineNumber();
                        if ((m.equals("step") && line != stepLine)
                                || (m.equals("outer") && line != outerLine))
                            wrong.add(m + ":" + line);
                        shape.append(m).append(' ');
                    }
                    String s = shape.toString();
                    if (!s.equals("step outer samples main ") && !s.equals("outer samples main ")
                            && !s.equals("samples main "))
                        wrong.add(s);
                    taken[0]++;
                    Thread.yield();
                }
            }
        };
        sampler.start();
        long sum = 0, deadline = System.nanoTime() + 20_000_000_000L;
        for (int i = 0; taken[0] < 50 && System.nanoTime() < deadline; i++) sum += outer(i, false);
        done = true;
        sampler.join();
        System.out.println("samples: wrong " + wrong + ", sum positive " + (sum > 0));
    }

    public static void main(String[] args) throws InterruptedException {
        traces();
        collections();
        samples();
    }
}
