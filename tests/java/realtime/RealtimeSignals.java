import com.orvel.tarvosa.lang.Scheduler;
import java.util.concurrent.Semaphore;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;
import javax.realtime.AsyncEventHandler;
import javax.realtime.POSIXSignalHandler;
import javax.realtime.RealtimeThread;

// POSIX signals served by async event handlers: a signal sent to the VM itself reaches every
// handler of it, a signal without handlers gets its default action again, refused signals, and a
// server woken out of its wait handing over to a new one. Every wait has a time-out.
public class RealtimeSignals {
    static final long WAIT_SECONDS = 20;
    static final String SERVER = "RealtimeSignals";
    static String pid;

    static void kill(String name) throws Exception {
        if (pid == null) {
            pid = new java.io.File("/proc/self").getCanonicalFile().getName();
        }
        new ProcessBuilder("kill", "-s", name, pid).inheritIO().start().waitFor();
    }

    // Counts its releases and notes whether they ran on a real-time thread of their own.
    static final class Counting extends AsyncEventHandler {
        final Semaphore got = new Semaphore(0);
        final AtomicInteger count = new AtomicInteger();
        volatile boolean ownThread;

        @Override
        public void handleAsyncEvent() {
            Thread self = Thread.currentThread();
            ownThread = self instanceof RealtimeThread && !SERVER.equals(self.getName());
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
            case "removed": removed(); break;
            case "refused": refused(); break;
            case "wakeup": wakeup(); break;
            default: throw new IllegalArgumentException(args[0]);
        }
    }

    // Both handlers of a signal run once per signal, each on its own thread; a handler added
    // twice runs once; setHandler replaces them all.
    static void handled() throws Exception {
        Counting first = new Counting();
        Counting second = new Counting();
        POSIXSignalHandler.addHandler(POSIXSignalHandler.SIGUSR1, first);
        POSIXSignalHandler.addHandler(POSIXSignalHandler.SIGUSR1, first);
        POSIXSignalHandler.addHandler(POSIXSignalHandler.SIGUSR1, second);
        POSIXSignalHandler.addHandler(POSIXSignalHandler.SIGUSR1, null);
        kill("USR1");
        System.out.println("both ran: " + first.await() + " " + second.await()
                + ", on their own threads: " + first.ownThread + " " + second.ownThread);
        Counting only = new Counting();
        POSIXSignalHandler.setHandler(POSIXSignalHandler.SIGUSR1, only);
        kill("USR1");
        System.out.println("replacement ran: " + only.await());
        kill("USR1");
        System.out.println("again: " + only.await() + ", counts " + first.count.get() + " "
                + second.count.get() + " " + only.count.get());
    }

    // Removing one of two handlers keeps the signal; with none left it does what it does
    // without a VM (USR1 ends the process).
    static void removed() throws Exception {
        Counting first = new Counting();
        Counting second = new Counting();
        POSIXSignalHandler.addHandler(POSIXSignalHandler.SIGUSR1, first);
        POSIXSignalHandler.addHandler(POSIXSignalHandler.SIGUSR1, second);
        POSIXSignalHandler.removeHandler(POSIXSignalHandler.SIGUSR1, first);
        POSIXSignalHandler.removeHandler(POSIXSignalHandler.SIGUSR1, new Counting());
        kill("USR1");
        System.out.println("left handler ran: " + second.await() + ", removed one: "
                + first.count.get());
        POSIXSignalHandler.setHandler(POSIXSignalHandler.SIGUSR1, null);
        System.out.println("no handlers");
        kill("USR1");
        Thread.sleep(WAIT_SECONDS * 1000);
        System.out.println("still running");
    }

    // Signals that cannot be caught, that the VM keeps, or that this platform lacks.
    static void refused() {
        int[] signals = {
            POSIXSignalHandler.SIGSEGV, POSIXSignalHandler.SIGKILL, POSIXSignalHandler.SIGSTOP,
            POSIXSignalHandler.SIGQUIT, POSIXSignalHandler.SIGPIPE, POSIXSignalHandler.SIGFPE,
            POSIXSignalHandler.SIGEMT, 32, 62, 65, -1,
        };
        Counting handler = new Counting();
        for (int signal : signals) {
            int refusals = 0;
            String message = null;
            for (int how = 0; how < 3; how++) {
                try {
                    if (how == 0) {
                        POSIXSignalHandler.addHandler(signal, handler);
                    } else if (how == 1) {
                        POSIXSignalHandler.removeHandler(signal, handler);
                    } else {
                        POSIXSignalHandler.setHandler(signal, handler);
                    }
                } catch (IllegalArgumentException e) {
                    refusals++;
                    message = e.getMessage();
                }
            }
            System.out.println(signal + ": refused " + refusals + " times: " + message);
        }
    }

    // The server woken out of its wait (it may not block any more) ends; a new one serves.
    static void wakeup() throws Exception {
        Counting handler = new Counting();
        POSIXSignalHandler.addHandler(POSIXSignalHandler.SIGUSR2, handler);
        Thread first = server(null);
        Scheduler.interruptBlockingIO(first);
        first.join(WAIT_SECONDS * 1000);
        System.out.println("first server ended: " + !first.isAlive());
        kill("USR2");
        System.out.println("handled: " + handler.await() + ", by a new server: "
                + (server(first) != null));
    }

    // The living server other than not, waiting for it to start.
    static Thread server(Thread not) throws InterruptedException {
        long end = System.nanoTime() + TimeUnit.SECONDS.toNanos(WAIT_SECONDS);
        while (System.nanoTime() < end) {
            Thread[] all = new Thread[Thread.activeCount() + 8];
            int n = Thread.enumerate(all);
            for (int i = 0; i < n; i++) {
                if (all[i] != not && SERVER.equals(all[i].getName()) && all[i].isAlive()) {
                    return all[i];
                }
            }
            Thread.sleep(10);
        }
        return null;
    }
}
