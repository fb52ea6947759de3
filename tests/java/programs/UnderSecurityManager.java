/*
 * A program once a security manager is set: the first permission check initialises the policy
 * classes, which themselves use reflection as they initialise; a subclass of Thread is made
 * without a permission to look at its members.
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
        System.setSecurityManager(new SecurityManager());
        System.out.println(Holder.class.getDeclaredField("x").getName());
        System.out.println(new java.util.concurrent.atomic.AtomicReference<>("atomic").get());
        Worker worker = new Worker();
        worker.start();
        worker.join();
    }
}
