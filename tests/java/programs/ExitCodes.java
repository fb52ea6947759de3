/*
 * Exit codes: System.exit from main and from another thread, Runtime.halt, shutdown hooks, the
 * end of the last non-daemon thread after main has returned, a child process still running, and
 * a child VM started as ${java.home}/bin/java.
 * Usage: ExitCodes exit N | halt N | thread N | wait-for-worker | daemon | end
 *        | hooks N | hook-halts N | throw | child [N] | java-child
 */
public class ExitCodes {
    // Hooks run at the same time: the later ones print after this one has ended.
    static final Thread firstHook = new Thread(() -> System.out.println("hook ran"));

    static void afterFirstHook() {
        try {
            // Hooks start in no fixed order: a join before the first one starts returns at once.
            while (firstHook.getState() == Thread.State.NEW) {
                Thread.sleep(1);
            }
            firstHook.join();
        } catch (InterruptedException e) {
            System.out.println("interrupted");
        }
    }

    public static void main(String[] args) throws Exception {
        String mode = args[0];
        Runtime.getRuntime().addShutdownHook(firstHook);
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
        case "end":
            break;
        case "hooks":
            moreHooks();
            System.exit(Integer.parseInt(args[1]));
            break;
        case "hook-halts":
            Runtime.getRuntime().addShutdownHook(new Thread(() -> {
                afterFirstHook();
                System.out.println("halting hook");
                Runtime.getRuntime().halt(9);
            }));
            System.exit(Integer.parseInt(args[1]));
            break;
        case "throw":
            moreHooks();
            throw new IllegalStateException("main fails");
        case "child":
            // The class library's reaper thread waits for the child in a native call.
            new ProcessBuilder("sleep", "20").start();
            if (args.length > 1) {
                System.exit(Integer.parseInt(args[1]));
            }
            break;
        case "java-child":
            javaChild();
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

    static void javaChild() throws Exception {
        String java = System.getProperty("java.home") + "/bin/java";
        Process child = new ProcessBuilder(java, "-cp", System.getProperty("java.class.path"),
                "ExitCodes", "exit", "3").redirectErrorStream(true).start();
        java.io.BufferedReader out = new java.io.BufferedReader(
                new java.io.InputStreamReader(child.getInputStream()));
        for (String line; (line = out.readLine()) != null;) {
            System.out.println("child: " + line);
        }
        System.out.println("child status " + child.waitFor());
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

    // A hook that fails does not stop the others or change the exit code; a removed hook does
    // not run; during shutdown, hooks can be neither added nor removed.
    static void moreHooks() {
        Runtime rt = Runtime.getRuntime();
        Thread removed = new Thread(() -> System.out.println("removed hook ran"));
        rt.addShutdownHook(removed);
        System.out.println("removed " + rt.removeShutdownHook(removed) + " "
                + rt.removeShutdownHook(removed));
        try {
            rt.addShutdownHook(Thread.currentThread());
        } catch (IllegalArgumentException e) {
            System.out.println("a started thread is refused");
        }
        rt.addShutdownHook(new Thread(() -> {
            throw new IllegalStateException("hook fails");
        }));
        rt.addShutdownHook(new Thread(() -> {
            afterFirstHook();
            String add;
            try {
                rt.addShutdownHook(new Thread());
                add = "added";
            } catch (IllegalStateException e) {
                add = "IllegalStateException";
            }
            String remove;
            try {
                remove = String.valueOf(rt.removeShutdownHook(removed));
            } catch (IllegalStateException e) {
                remove = "IllegalStateException";
            }
            System.out.println("late hook: add " + add + ", remove " + remove);
        }));
    }
}
