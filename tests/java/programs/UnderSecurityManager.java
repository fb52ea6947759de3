/*
 * A program once a security manager is set: the first permission check initialises the policy
 * classes, which themselves use reflection as they initialise; a subclass of Thread is made
 * without a permission to look at its members. With the argument "launcher" the manager comes
 * from -Djava.security.manager, which the launcher sets up before the system class loader exists.
 */
public class UnderSecurityManager {
    static class Holder {
        int x;
    }

    static class Worker extends Thread {
        @Override
        public void run() {
            System.out.println("worker runs");
        }
    }

    public static void main(String[] args) throws Exception {
        if (args.length > 0 && args[0].equals("launcher")) {
            System.out.println(System.getSecurityManager().getClass().getName());
        } else {
            System.setSecurityManager(new SecurityManager());
        }
        System.out.println(Holder.class.getDeclaredField("x").getName());
        System.out.println(new java.util.concurrent.atomic.AtomicReference<>("atomic").get());
        Worker worker = new Worker();
        worker.start();
        worker.join();
    }
}
