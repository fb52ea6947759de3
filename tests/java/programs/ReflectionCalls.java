/*
 * Reflection that calls into the program: declared members in a stable order, private access,
 * constructors with arguments, static and instance invocation with boxing, the exception of an
 * invoked method, arrays, and a dynamic proxy.
 */
import java.lang.reflect.*;
import java.util.Arrays;
import java.util.Comparator;

public class ReflectionCalls {
    static class Account {
        private static int created;
        private final String owner;
        private long balance;
        protected double rate = 0.5;

        public Account(String owner, long balance) {
            this.owner = owner;
            this.balance = balance;
            created++;
        }

        private Account() {
            this("nobody", 0);
        }

        public long deposit(int amount) {
            if (amount <= 0) {
                throw new IllegalArgumentException("amount " + amount);
            }
            balance += amount;
            return balance;
        }

        public static int created() {
            return created;
        }

        @Override
        public String toString() {
            return owner + ":" + balance;
        }
    }

    interface Greeter {
        String greet(String name);

        int times(int a, int b);
    }

    public static void main(String[] args) throws Exception {
        Class<Account> c = Account.class;
        Method[] methods = c.getDeclaredMethods();
        Arrays.sort(methods, Comparator.comparing(Method::getName));
        for (Method m : methods) {
            System.out.println("method " + Modifier.toString(m.getModifiers()) + " "
                    + m.getReturnType().getSimpleName() + " " + m.getName() + " "
                    + Arrays.toString(m.getParameterTypes()));
        }
        Field[] fields = c.getDeclaredFields();
        Arrays.sort(fields, Comparator.comparing(Field::getName));
        for (Field f : fields) {
            System.out.println("field " + Modifier.toString(f.getModifiers()) + " "
                    + f.getType().getName() + " " + f.getName());
        }
        System.out.println("constructors " + c.getDeclaredConstructors().length + " public "
                + c.getConstructors().length);

        Account a = c.getConstructor(String.class, long.class).newInstance("ana", 10L);
        Constructor<Account> hidden = c.getDeclaredConstructor();
        hidden.setAccessible(true);
        Account b = hidden.newInstance();
        Method deposit = c.getMethod("deposit", int.class);
        System.out.println(deposit.invoke(a, 5) + " " + a + " " + b + " "
                + c.getMethod("created").invoke(null));
        Field balance = c.getDeclaredField("balance");
        balance.setAccessible(true);
        balance.setLong(b, 99);
        Field rate = c.getDeclaredField("rate");
        rate.set(b, 0.25);
        System.out.println(b + " " + balance.get(b).getClass().getSimpleName() + " "
                + rate.getDouble(b));
        try {
            deposit.invoke(a, -1);
        } catch (InvocationTargetException e) {
            System.out.println("InvocationTargetException caused by " + e.getCause());
        }
        try {
            deposit.invoke(a, "text");
        } catch (IllegalArgumentException e) {
            System.out.println("wrong argument: IllegalArgumentException");
        }

        Object grid = Array.newInstance(int.class, 2, 3);
        Array.setInt(Array.get(grid, 1), 2, 7);
        System.out.println(grid.getClass().getName() + " " + Array.getLength(grid) + " "
                + Arrays.deepToString((Object[]) grid));

        Greeter greeter = (Greeter) Proxy.newProxyInstance(ReflectionCalls.class.getClassLoader(),
                new Class<?>[] {Greeter.class}, (proxy, method, margs) -> {
                    if (method.getName().equals("greet")) {
                        return "hello " + margs[0];
                    }
                    return (Integer) margs[0] * (Integer) margs[1];
                });
        System.out.println(greeter.greet("proxy") + " " + greeter.times(6, 7) + " "
                + Proxy.isProxyClass(greeter.getClass()));
    }
}
