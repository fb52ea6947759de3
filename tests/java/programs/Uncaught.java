/*
 * Uncaught exceptions: in main they print the stack trace on standard error and give exit code
 * 1, which a later System.exit(0) does not undo; in another thread they print and end only that
 * thread.
 * Usage: Uncaught main | main-then-worker | main-then-exit0 | worker
 */
public class Uncaught {
    static class ConfigurationException extends RuntimeException {
        ConfigurationException(String message, Throwable cause) {
            super(message, cause);
        }
    }

    public static void main(String[] args) throws Exception {
        switch (args[0]) {
        case "main":
            load("settings");
            break;
        case "main-then-worker":
            startWorker(false);
            load("settings");
            break;
        case "main-then-exit0":
            startWorker(true);
            load("settings");
            break;
        case "worker":
            Thread worker = new Loader();
            worker.start();
            worker.join();
            System.out.println("main continues after the worker's exception");
            break;
        default:
            throw new IllegalArgumentException(args[0]);
        }
    }

    // Overrides run, so that its stack trace holds only this file's frames.
    static class Loader extends Thread {
        Loader() {
            super("loader");
        }

        @Override
        public void run() {
            load("worker settings");
        }
    }

    static void load(String name) {
        try {
            parse(name);
        } catch (NumberFormatException e) {
            throw new ConfigurationException("cannot load " + name, e);
        }
    }

    static void parse(String name) {
        throw new NumberFormatException("bad number in " + name);
    }

    // The worker waits until main has ended by its exception, then prints and ends or exits.
    static void startWorker(boolean exitZero) {
        Thread main = Thread.currentThread();
        Thread worker = new Thread(() -> {
            try {
                main.join();
            } catch (InterruptedException e) {
                System.out.println("worker interrupted");
            }
            System.out.println("worker ends after main");
            if (exitZero) {
                System.exit(0);
            }
        });
        worker.start();
    }
}
