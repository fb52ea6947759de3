/*
 * Exit codes: System.exit from main and from another thread, Runtime.halt, shutdown hooks, and
 * the end of the last non-daemon thread after main has returned.
 * Usage: ExitCodes exit N | halt N | thread N | wait-for-worker | daemon
 */
public class ExitCodes {
    public static void main(String[] args) throws Exception {
        String mode = args[0];
        Runtime.getRuntime().addShutdownHook(new Thread(() -> System.out.println("hook ran")));
        System.out.println("mode " + mode);
        switch (mode) {
        case "exit":
            System.exit(Integer.parseInt(args[1]));
            break;
        case "halt":
            Runtime.getRuntime().halt(Integer.parseInt(args[1]));
            break;
        case "thread":
            exitFromWorker(Integer.parseInt(args[1]));
            break;
        case "wait-for-worker":
            startWorker(false);
            break;
        case "daemon":
            startWorker(true);
            break;
        default:
            throw new IllegalArgumentException(mode);
        }
        System.out.println("main returns");
    }

    // Main waits on a monitor that nobody notifies: only the worker's exit ends the process.
    static void exitFromWorker(int status) throws InterruptedException {
        Object never = new Object();
        Thread worker = new Thread(() -> {
            System.out.println("worker exits with " + status);
            System.exit(status);
        });
        synchronized (never) {
            worker.start();
            never.wait();
        }
        System.out.println("main woke up");
    }

    // A non-daemon worker keeps the VM alive after main returns; a daemon one does not.
    static void startWorker(boolean daemon) throws InterruptedException {
        Object started = new Object();
        Thread worker = new Thread(() -> {
            synchronized (started) {
                started.notify();
            }
            try {
                Thread.sleep(daemon ? 600000 : 200);
            } catch (InterruptedException e) {
                System.out.println("worker interrupted");
            }
            System.out.println("worker ends");
        });
        worker.setDaemon(daemon);
        synchronized (started) {
            worker.start();
            started.wait();
        }
    }
}
