import java.io.BufferedReader;
import java.io.InputStreamReader;
import java.util.concurrent.Semaphore;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;
import sun.misc.Signal;
import sun.misc.SignalHandler;

// Signals through sun.misc.Signal: handlers run on a Java thread, refused signals, shutdown by a
// signal, default actions, the mask a child starts with, and the thread dump of QUIT. Every wait
// for a signal has a time-out.
public class Signals {
    static final long WAIT_SECONDS = 20;
    static String pid;

    // Sends the signal from outside, as kill does: Signal.raise takes only handled signals.
    static void kill(String name) throws Exception {
        if (pid == null) {
            pid = new java.io.File("/proc/self").getCanonicalFile().getName();
        }
        new ProcessBuilder("kill", "-s", name, pid).inheritIO().start().waitFor();
    }

    // Counts the signals it gets and remembers the thread that ran it.
    static final class Recorder implements SignalHandler {
        final Semaphore got = new Semaphore(0);
        final AtomicInteger count = new AtomicInteger();
        volatile String thread;
        volatile String signal;

        public void handle(Signal sig) {
            thread = Thread.currentThread().getName();
            signal = sig.getName() + "/" + sig.getNumber();
            count.incrementAndGet();
            got.release();
        }

        boolean await() throws InterruptedException {
            return got.tryAcquire(WAIT_SECONDS, TimeUnit.SECONDS);
        }
    }

    public static void main(String[] args) throws Exception {
        switch (args[0]) {
            case "handled": handled(); break;
            case "refused": refused(); break;
            case "exit": exitBy(args[1]); break;
            case "default": defaultAction(args[1]); break;
            case "child": child(); break;
            case "quit": quit(); break;
            case "wakeup": wakeup(); break;
            default: throw new IllegalArgumentException(args[0]);
        }
    }

    // A handler runs on its own Java thread, once per signal; SIG_IGN drops the signal; the old
    // handlers come back.
    static void handled() throws Exception {
        Signal usr1 = new Signal("USR1");
        Recorder first = new Recorder();
        System.out.println("old handler is SIG_DFL: "
                + (Signal.handle(usr1, first) == SignalHandler.SIG_DFL));
        Signal.raise(usr1);
        System.out.println("handled: " + first.await() + " " + first.signal + " on " + first.thread);
        Recorder second = new Recorder();
        System.out.println("replaced is the first: " + (Signal.handle(usr1, second) == first));
        boolean each = true;
        for (int i = 0; i < 3; i++) {
            Signal.raise(usr1);
            each &= second.await();
        }
        System.out.println("three more: " + each + " " + second.count.get());
        System.out.println("SIG_IGN replaces the second: "
                + (Signal.handle(usr1, SignalHandler.SIG_IGN) == second));
        // Signals are taken lowest number first: once WINCH is handled, USR1 was dropped.
        Recorder sentinel = new Recorder();
        Signal.handle(new Signal("WINCH"), sentinel);
        kill("USR1");
        Signal.raise(new Signal("WINCH"));
        System.out.println("ignored USR1 reached no handler: " + sentinel.await() + " "
                + second.count.get() + " " + first.count.get());
        System.out.println("SIG_DFL replaces SIG_IGN: "
                + (Signal.handle(usr1, SignalHandler.SIG_DFL) == SignalHandler.SIG_IGN));
    }

    // Signals the VM keeps or that cannot be handled, and names that are no signal.
    static void refused() {
        String[] names = {"SEGV", "ILL", "FPE", "BUS", "ABRT", "TRAP", "KILL", "STOP", "PIPE",
                          "SYS", "QUIT", "NOSUCH"};
        for (String name : names) {
            try {
                Signal.handle(new Signal(name), new Recorder());
                System.out.println(name + ": accepted");
            } catch (IllegalArgumentException e) {
                System.out.println(name + ": " + e.getMessage());
            }
        }
    }

    // The class library's shutdown handlers: the hooks run, the exit code is 128 + the signal.
    static void exitBy(String name) throws Exception {
        Runtime.getRuntime().addShutdownHook(new Thread() {
            public void run() {
                System.out.println("hook ran");
            }
        });
        Signal.raise(new Signal(name));
        Thread.sleep(WAIT_SECONDS * 1000);
        System.out.println("still running");
    }

    // Nobody claims the signal: it does what it does without a VM.
    static void defaultAction(String name) throws Exception {
        System.out.println("sending " + name);
        kill(name);
        Thread.sleep(WAIT_SECONDS * 1000);
        System.out.println("still running");
    }

    // The VM blocks signals in its threads; a child starts with none blocked.
    static void child() throws Exception {
        boolean parentBlocks = false;
        try (BufferedReader status = new BufferedReader(new InputStreamReader(
                new java.io.FileInputStream("/proc/self/status")))) {
            for (String line; (line = status.readLine()) != null; ) {
                if (line.startsWith("SigBlk:")) {
                    parentBlocks = !line.endsWith("0000000000000000");
                }
            }
        }
        System.out.println("parent blocks signals: " + parentBlocks);
        Process p = new ProcessBuilder("grep", "SigBlk", "/proc/self/status")
                .redirectErrorStream(true).start();
        BufferedReader out = new BufferedReader(new InputStreamReader(p.getInputStream()));
        for (String line; (line = out.readLine()) != null; ) {
            System.out.println("child " + line);
        }
        System.out.println("child exit: " + p.waitFor());
    }

    // QUIT prints the thread dump and the program goes on. Signals are taken lowest number
    // first, so once the USR1 raised after it has been handled the dump is done.
    static void quit() throws Exception {
        Recorder after = new Recorder();
        Signal.handle(new Signal("USR1"), after);
        kill("QUIT");
        Signal.raise(new Signal("USR1"));
        System.out.println("after the dump: " + after.await());
        System.out.println("program goes on");
    }

    // The class library wakes a thread blocked in a socket call with a signal of its own when
    // another thread closes the socket: the VM leaves that signal to it.
    static void wakeup() throws Exception {
        java.net.ServerSocket server = new java.net.ServerSocket(0);
        java.nio.channels.ServerSocketChannel channel =
                java.nio.channels.ServerSocketChannel.open().bind(null);
        BlockingCall[] blocked = {
            () -> server.accept(),
            () -> channel.accept(),
        };
        AutoCloseable[] closers = {server, channel};
        for (int i = 0; i < blocked.length; i++) {
            BlockingCall call = blocked[i];
            String[] result = {"no exception"};
            Thread t = new Thread(() -> {
                try {
                    call.run();
                } catch (java.io.IOException e) {
                    result[0] = "IOException";
                } catch (Exception e) {
                    result[0] = e.toString();
                }
            });
            t.start();
            Thread.sleep(300);
            closers[i].close();
            t.join(WAIT_SECONDS * 1000);
            System.out.println((t.isAlive() ? "still blocked" : "woken") + ": " + result[0]);
        }
    }

    interface BlockingCall {
        void run() throws Exception;
    }
}
