/*
 * Reflection once a security manager is set: the first permission check initialises the policy
 * classes, which themselves use reflection as they initialise.
 */
public class ReflectionUnderSecurityManager {
    static class Holder {
        int x;
    }

    public static void main(String[] args) throws Exception {
        System.setSecurityManager(new SecurityManager());
        System.out.println(Holder.class.getDeclaredField("x").getName());
        System.out.println(new java.util.concurrent.atomic.AtomicReference<>("atomic").get());
    }
}
